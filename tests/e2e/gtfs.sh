#!/usr/bin/env bash
# End to end on a real city: the simulator plays Queens from its published timetables
# (installed by scripts/city, never part of the tree; the run is skipped without them)
# and a rider there, on a Tuesday morning, opens the board of the long line Q60 at
# Queens Blvd/67 Av, searches a station by part of its name and plans a journey
# between two stops by their names. The nearest bus's wait on the board is checked
# against the timetable's own stop times, read here apart from the simulator.
#   gtfs.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
root=$(cd "$(dirname "$0")/../.." && pwd)

if ! city_args=$("$root/scripts/city" --installed queens 2>/dev/null); then
  echo "skipped: the Queens timetables are not installed (scripts/city queens installs them)"
  exit 77
fi
if ! command -v python3 >/dev/null; then
  echo "skipped: python3, which reads the timetable for the check, is missing"
  exit 77
fi
mapfile -t SIM_ARGS <<<"$city_args"
feeds=()
for ((i = 0; i + 1 < ${#SIM_ARGS[@]}; i++)); do
  [ "${SIM_ARGS[$i]}" = --gtfs ] && feeds+=("${SIM_ARGS[$((i + 1))]}")
done
. "$(dirname "$0")/common.sh"

# The rider's phone keeps the city's time, as a phone in Queens does: the board reads
# the line's service hours on its clock.
export TZ=America/New_York
printf '{"cityName": "Queens", "cityNumber": "queens", "isVyxFirst": false}' \
  >"$BUS_SANDBOX/Library/Preferences/defaults.json"
# Tuesday 2026-09-15, 08:00 in New York: inside the feeds' dates, the morning peak.
now=1789473600
export BUS_START_TIME=$now
sim_control /_sim/time "{\"now\": $now}"

start_console gtfs
say 'location 40.726715 -73.853724' 'tap @searchBar' 'type Q60'
look 1
direction=$(screen 1 | grep -o '"Q60  开往 157 ST/109 AV"' | sed -n 1p | tr -d '"')
[ -n "$direction" ] || fail "typing Q60 offers no direction towards 157 St/109 Av"
say "tap $direction" 'wait 1' 'tap guide_ele-h.png' 'wait 1'
look 2
shows 2 '"候车站点：QUEENS BLVD/67 AV"' || fail "the board does not wait at Queens Blvd/67 Av, where the rider is"
stations=$(screen 2 | grep -o 'EleStationView .*' | grep -o ' › [0-9]* ' | wc -l)
[ "$stations" -ge 40 ] || fail "the diagram shows $stations stations of Q60, not all of them"
nearest=$(screen 2 | grep -o '"最近的车：[^"]*"' | tr -d '"')
[[ $nearest =~ 还有[0-9]+站,约(([0-9]+)分)?(([0-9]+)秒)?$ ]] || fail "no wait for the nearest bus: '$nearest'"
shown=$(( ${BASH_REMATCH[2]:-0} * 60 + ${BASH_REMATCH[4]:-0} ))

# The timetable's wait: among the trips of Q60 that run today, have left their first
# stop and call at Queens Blvd/67 Av and later at Queens Blvd/71 Av, further on towards
# 157 St (some end before it, at Sutphin Blvd), the soonest at 67 Av.
expected=$(python3 - "$now" "${feeds[@]}" <<'EOF'
import json, sys, datetime
from zoneinfo import ZoneInfo
now = int(sys.argv[1])
local = datetime.datetime.fromtimestamp(now, ZoneInfo("America/New_York"))
date = local.strftime("%Y%m%d")
midnight = local.replace(hour=12, minute=0, second=0) - datetime.timedelta(hours=12)
seconds = now - int(midnight.timestamp())
weekday = ["monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"][local.weekday()]
best = None
for folder in sys.argv[2:]:
    table = lambda name: json.load(open(f"{folder}/{name}.json"))
    routes = {r["route_id"] for r in table("routes") if r["route_short_name"] == "Q60"}
    if not routes:
        continue
    services = {c["service_id"] for c in table("calendar")
                if c[weekday] == "1" and c["start_date"] <= date <= c["end_date"]}
    for e in table("calendar_dates"):
        if e["date"] == date:
            (services.add if e["exception_type"] == "1" else services.discard)(e["service_id"])
    trips = {t["trip_id"] for t in table("trips") if t["route_id"] in routes and t["service_id"] in services}
    names = {s["stop_id"]: s["stop_name"] for s in table("stops")}
    calls = {}
    with open(f"{folder}/stop_times.json") as f:
        for line in f:
            line = line.strip().rstrip(",")
            if not line.startswith('{"trip_id":"'):
                continue
            if line[12:line.index('"', 12)] not in trips:
                continue
            st = json.loads(line)
            h, m, s = map(int, st["arrival_time"].split(":"))
            calls.setdefault(st["trip_id"], []).append(
                (int(st["stop_sequence"]), names[st["stop_id"]], h * 3600 + m * 60 + s))
    for trip in calls.values():
        trip.sort()
        stops = [name for _, name, _ in trip]
        if trip[0][2] > seconds or "QUEENS BLVD/67 AV" not in stops or "QUEENS BLVD/71 AV" not in stops:
            continue
        at = stops.index("QUEENS BLVD/67 AV")
        if stops.index("QUEENS BLVD/71 AV") < at or trip[at][2] < seconds:
            continue
        wait = trip[at][2] - seconds
        best = wait if best is None else min(best, wait)
print(best if best is not None else "none")
EOF
)
[ "$expected" != none ] || fail "the timetable has no Q60 on its way to Queens Blvd/67 Av at 08:00"
difference=$((shown - expected))
[ "${difference#-}" -le 60 ] ||
  fail "the board says the nearest bus comes in $shown s ('$nearest'), the timetable in $expected s"
echo "the board's nearest Q60: $shown s; the timetable's: $expected s"

# The stations tab finds stops of the whole borough by part of their name.
say 'tap nav_back.png' 'wait 1' 'tap 取消' 'wait 1' 'tap 站点' 'tap @searchBar' 'type 67 AV'
look 3
shows 3 '"QUEENS BLVD/67 AV"' || fail "typing 67 AV does not offer Queens Blvd/67 Av"

# A journey from Forest Hills to Flushing, between two stops named as their signs name them.
say 'tap 取消' 'wait 1' 'tap 换乘' 'tap @startTextField' 'caret end' 'delete 4' 'type QUEENS BLVD/67 AV\n' 'tap @endTextField' 'type MAIN ST/ROOSEVELT AV\n' \
  'tap 查询' 'wait 1' 'wait 1'
look 4
shows 4 '"换乘方案"' || fail "no journeys from Queens Blvd/67 Av to Main St/Roosevelt Av"
shows 4 '"[0-9]+(小时)?([0-9]+分)?,[0-9.]+公里"' || fail "the journeys show no duration and distance"
screen 4 | grep -E '"0[1-5]"|小时|分,|Q[0-9]+' | sed 's/^ */journey: /' | head -12
end_console
echo "1 passed, 0 failed"
