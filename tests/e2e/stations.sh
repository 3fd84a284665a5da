#!/usr/bin/env bash
# End to end: a rider on the stations tab in the console, against the simulator
# process. Typing shows suggestions, a suggestion opens the lines through its station,
# and ten seconds later the lines have been asked for again.
#   stations.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
. "$(dirname "$0")/common.sh"

# Both clocks on a Friday morning, so that the lines show their buses' waits.
export BUS_START_TIME=$service_time
sim_control /_sim/time "{\"now\": $service_time}"

(cd "$work" && printf '%s\n' 'tap 站点' 'tap @searchBar' 'type 华强' 'screen' 'tap 华强站' 'wait 1' 'screen' \
  'shot lines.png' 'wait 10' 'screen' 'tap nav_back.png' 'wait 1' 'tap 取消' 'wait 1' 'screen' 'quit' |
  "$BUS" --console > "$work/out.log")

screens() { awk -v n="$1" '/^Window/{k++} k==n' "$work/out.log"; }
grep -q -- '"华强站"' <<<"$(screens 1)" || fail "no suggestion 华强站 after typing 华强"
grep -q -- '"共 [0-9]* 条线路"' <<<"$(screens 2)" || fail "the lines through 华强站 show no count"
grep -q -- '"开往 ' <<<"$(screens 2)" || fail "the lines through 华强站 show no line"
grep -Eq -- '"([0-9]+分钟|即将到站)" #9292' <<<"$(screens 2)" || fail "the lines show no bus on its way"
asked=$(grep -c 'get_line_by_station' "$work/sim.log" || true)
[ "$asked" -eq 2 ] || fail "the lines were asked for $asked times in 11 s, not twice"
grep -q -- '"共 [0-9]* 条线路"' <<<"$(screens 3)" || fail "the refreshed lines show no count"
grep -q -- '" 华强站"' <<<"$(screens 4)" || fail "the station is not among the frequent stations"
[ -s "$work/lines.png" ] || fail "shot lines.png was not written"
echo "1 passed, 0 failed"
