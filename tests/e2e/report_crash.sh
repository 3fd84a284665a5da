#!/usr/bin/env bash
# End to end: a rider files two reports with five photos of different sizes against
# the simulator process; the application is then killed with SIGKILL at random moments
# while the photos upload, and started again on the same sandbox each time. At the end
# every photo is complete on the platform with the right MD5, none arrived twice, the
# saved queue is empty and no temporary file is left in the sandbox.
#   report_crash.sh BUS BUS_SIM RESOURCES PHOTOMAKER
# KILLS (100 by default) is how many kills must land while uploads are under way;
# SEED repeats a run's random moments.
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3 PHOTOMAKER=$4
. "$(dirname "$0")/common.sh"

kills_wanted=${KILLS:-100}
RANDOM=${SEED:-$$}
echo "seed ${SEED:-$$}, $kills_wanted kills"

# How many photos the platform holds complete, and how many it has started.
complete_photos() { sim_get /_sim/photos | grep -o '"complete":true' | wc -l; }
# The bytes the platform holds of every photo, together: they grow while uploads move.
held_bytes() { sim_get /_sim/photos | grep -o '"held":[0-9]*' | awk -F: '{sum += $2} END {print sum + 0}'; }

# Five photos of different sizes, one held sideways.
sizes=("1600 1200" "900 700" "2000 3000" "640 480" "1200 1200")
for i in 0 1 2 3 4; do
  "$PHOTOMAKER" "$work/photo$i.png" ${sizes[$i]} $((i + 1)) || fail "photomaker"
done

# Each chunk answer comes late, so that the uploads last long enough to be cut often.
sim_control /_sim/fault "{\"key\": \"/postAlarmPic\", \"kind\": \"delay\", \"delay\": ${CHUNK_DELAY:-0.25}, \"sticky\": true}"

file_report() {  # file_report DESCRIPTION PHOTO...
  local description=$1
  shift
  say 'report' 'wait 1' 'tap 我要举报' 'wait 1' 'location 22.5431 114.0579' 'wait 0' \
      'tap @descriptionInput' "type $description" 'tap @mobileInput' 'type 13800138000'
  local photo
  for photo in "$@"; do say 'tap 拍照' 'wait 1' "camera $photo" 'wait 1'; done
  say 'tap 发送'
  # The console's run loop turns only while it has a command: "发送" waits for the
  # photos still being written, and their completions need turns.
  for _ in $(seq 1 100); do
    say 'wait 0'
    [ "$(grep -c 'postAlarmContent' "$work/sim.log")" -gt "$reports_sent" ] && break
    sleep 0.2
  done
  reports_sent=$((reports_sent + 1))
  # Its answer hands the photos to the uploader, which starts at once.
  say 'wait 0' 'wait 0'
}
reports_sent=0

# The first report, then a kill while its photos upload.
start_console filing1
file_report 车上有人偷手机 "$work/photo0.png" "$work/photo1.png" "$work/photo2.png right"
grep -q 'postAlarmContent' "$work/sim.log" || fail "the first report was not sent"
wait_for 30 grep -q 'postAlarmPic' "$work/sim.log" || fail "no photo upload began"
sleep 0.$((RANDOM % 5))
kill -9 "$session_pid"; wait "$session_pid" 2>/dev/null || true
grep -q '^error' "$work/filing1.log" && fail "a console command failed while filing"

# The second report is filed while the first one's photos resume.
start_console filing2
file_report 有人在车上打架 "$work/photo3.png left" "$work/photo4.png"
wait_for 30 sh -c "[ \$(grep -c 'postAlarmContent' '$work/sim.log') -ge 2 ]" || fail "the second report was not sent"
sleep 0.$((RANDOM % 5))
kill -9 "$session_pid"; wait "$session_pid" 2>/dev/null || true

reports=$(sim_get /_sim/reports | grep -o '"pic":"[^"]*"')
[ "$(grep -c . <<<"$reports")" -eq 2 ] || fail "the platform has not the two reports: $reports"
photos=$(grep -o '[0-9a-f]\{32\}_[0-9]*' <<<"$reports" | sort -u)
[ "$(grep -c . <<<"$photos")" -eq 5 ] || fail "the reports do not name five photos: $reports"

# Kills at random moments: during the launch, between chunks, in the middle of a save.
during=0 runs=0
started=$(date +%s.%N)
while [ "$during" -lt "$kills_wanted" ] && [ "$(complete_photos)" -lt 5 ]; do
  runs=$((runs + 1))
  [ "$runs" -le $((kills_wanted * 3)) ] || fail "the uploads did not move on in $runs runs"
  start_console "run"
  say 'wait 0' 'wait 0'
  # 0 to 0.8 s: the launch takes part of it.
  sleep "0.$(printf %03d $((RANDOM % 800)))"
  complete=$(complete_photos)
  kill -9 "$session_pid"; wait "$session_pid" 2>/dev/null || true
  exec 3>&-
  rm -f "$work/run.in"
  [ "$complete" -lt 5 ] && during=$((during + 1))
done
ended=$(date +%s.%N)

# A last run to the end of the uploads, however long a loaded machine takes: it gives
# up only when no byte has arrived for a minute's worth of turns.
start_console final
last_held=-1 still=0
while [ "$(complete_photos)" -lt 5 ] && [ "$still" -lt 120 ]; do
  say 'wait 0'
  held=$(held_bytes)
  if [ "$held" = "$last_held" ]; then still=$((still + 1)); else still=0 last_held=$held; fi
  sleep 0.5
done
end_console

held=$(sim_get /_sim/photos)
for photo in $photos; do
  md5=${photo%_*} size=${photo#*_}
  grep -q "\"md5\":\"$md5\",\"total_size\":$size,\"held\":$size,\"complete\":true,\"md5ok\":true,\"completions\":1" \
    <<<"$held" || fail "photo $photo is not complete once with its MD5: $held"
done
[ "$(grep -o '"md5":' <<<"$held" | wc -l)" -eq 5 ] || fail "the platform holds other photos than the five: $held"
queue=$(grep -o '"PMImageLocal":\[[^]]*\]' "$BUS_SANDBOX/Library/Preferences/defaults.json" || true)
[ -z "$queue" ] || [ "$queue" = '"PMImageLocal":[]' ] || fail "the queue is not empty: $queue"
leftovers=$(find "$BUS_SANDBOX" -name '*.tmp-*')
[ -z "$leftovers" ] || fail "temporary files are left: $leftovers"
chunks=$(grep -c 'postAlarmPic' "$work/sim.log" || true)
seconds=$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.1f", b - a }')
bytes=$(grep -o '_[0-9]*' <<<"$photos" | tr -d _ | awk '{ s += $1 } END { print s }')
echo "ok: $during kills during the uploads in $runs runs ($seconds s); $chunks chunk requests for 5 photos of $bytes bytes"
