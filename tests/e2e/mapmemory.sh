#!/usr/bin/env bash
# End to end: the memory a rider's phone pays for the bus map. A line's bus map is
# opened in the console against the simulator process and panned twenty screens away
# and back; the console's peak resident memory must stay under 60 MB. Then the same
# over each kind of hostile tile (a huge header, a compression bomb, a JPEG cut short):
# under 100 MB. Each figure is printed, with the slowest answer to a drag.
#   mapmemory.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
. "$(dirname "$0")/common.sh"
export BUS_START_TIME=$service_time

# The console's high-water mark of resident memory, in MB.
peak_mb() { awk '/^VmHWM:/ { printf "%d", $2 / 1024 }' "/proc/$session_pid/status"; }
# What it holds now: resident, of which mapped files (code, fonts) and anonymous memory
# (the heap, decoded tiles and images), in MB.
split_mb() {
  awk '/^VmRSS:/ { r = $2 } /^RssFile:/ { f = $2 } /^RssAnon:/ { a = $2 }
       END { printf "%d MB resident: %d MB files mapped, %d MB anonymous", r / 1024, f / 1024, a / 1024 }' \
    "/proc/$session_pid/status"
}
answers() { grep -c '^ok$' "$session_log" || true; }
# drag_timed DX DY: one drag, answered; its time to the answer in ms goes to $slowest.
slowest=0
drag_timed() {
  local before start elapsed
  before=$(answers)
  start=$(date +%s%N)
  say "drag $1 $2" 'wait 0'
  wait_for 30 sh -c "[ \$(grep -c '^ok\$' '$session_log') -gt $before ]" || fail "drag $1 $2 was not answered"
  elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$elapsed" -le "$slowest" ] || slowest=$elapsed
}

# run NAME FAULT BOUND: opens 1路's bus map with every tile answered by FAULT (none:
# the real tiles), pans 20 screens east and back, and checks the peak against BOUND MB.
run() {
  local name=$1 fault=$2 bound=$3
  sim_control /_sim/reset '{}'
  sim_control /_sim/time "{\"now\": $service_time}"
  [ "$fault" = none ] || sim_control /_sim/fault "{\"key\": \"/tiles/\", \"kind\": \"$fault\", \"sticky\": true}"
  rm -rf "$BUS_SANDBOX" && after_first_run
  start_console "$name"
  say 'tap @searchBar' 'type 1'
  look 1
  local direction
  direction=$(screen 1 | grep -o '"1  开往 [^"]*"' | sed -n 1p | tr -d '"')
  [ -n "$direction" ] || fail "typing 1 offers no direction of line 1"
  say "tap $direction" 'wait 1' 'tap guide_ele-h.png' 'wait 1' 'tap nav_list.png' 'tap 地图' 'wait 2' 'map'
  look 2
  shows 2 '"查看地图"' || fail "the bus map is not on screen"
  slowest=0
  local i
  for i in $(seq 20); do drag_timed -320 0; done
  for i in $(seq 20); do drag_timed 320 0; done
  look 3
  local peak split
  peak=$(peak_mb)
  split=$(split_mb)
  echo "$name: peak resident memory ${peak} MB (bound ${bound} MB), slowest drag answered in ${slowest} ms; at the end ${split}"
  end_console
  [ "$peak" -lt "$bound" ] || fail "$name: the console's peak memory is ${peak} MB, over ${bound} MB"
}

run map none 60
for fault in oversizetile tilebomb truncatedjpeg; do run "$fault" "$fault" 100; done
echo "1 passed, 0 failed"
