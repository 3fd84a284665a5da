#!/usr/bin/env bash
# End to end: a rider opens a line by typing its name in the console, against the
# simulator process, and watches its board: the stations on the diagram, the nearest
# bus and its arrival text; ten seconds later the board has asked again and shows the
# buses where they are then. The board's menu then opens the bus map, whose stations
# and buses the console reads with `map`.
#   lines.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
. "$(dirname "$0")/common.sh"

# Both clocks on a Friday morning; the simulator's buses stand still until moved on.
export BUS_START_TIME=$service_time
sim_control /_sim/time "{\"now\": $service_time}"
start_console lines
# The operator names the line "1"; riders call it 1路 and find it by typing 1.
say 'tap @searchBar' 'type 1'
look 1
direction=$(screen 1 | grep -o '"1  开往 [^"]*"' | sed -n 1p | tr -d '"')
[ -n "$direction" ] || fail "typing 1 offers no direction of line 1"
# The first opening of a board shows its guide until the rider taps it.
say "tap $direction" 'wait 1' 'tap guide_ele-h.png' 'wait 1'
look 2
shows 2 "\"${direction#1  }\"" || fail "the board does not show the direction opened"
shows 2 'EleStationView .*"1 [^"]* › 2 [^"]*\(候车\)' || fail "the diagram shows no stations with a waiting station"
nearest() { screen "$1" | grep -o '"最近的车：[^"]*"' | tr -d '"'; }
first=$(nearest 2)
[[ $first =~ ^最近的车：.+(还有[0-9]+站,约.+|即将到站|已经到站) ]] || fail "no arrival text for the nearest bus: '$first'"
grep -q 'getnearcarinfo host' "$work/sim.log" && fail "the board asked for its buses before its first ten seconds"

# A minute and ten seconds later on the road; the board asks again ten seconds after opening.
sim_control /_sim/time "{\"now\": $((service_time + 70))}"
say 'wait 10'
look 3
[ "$(grep -c 'getnearcarinfo host' "$work/sim.log")" -eq 1 ] || fail "the board did not refresh once after ten seconds"
second=$(nearest 3)
[ -n "$second" ] && [ "$second" != "$first" ] || fail "the refreshed board still reads '$first'"

say 'tap nav_list.png' 'tap 地图' 'wait 2' 'map'
look 4
grep -q '^overlay "[0-9]*" polyline' "$session_log" || fail "the bus map draws no track"
stations=$(grep -c '^annotation "[^"]' "$session_log" || true)
buses=$(grep -c '^annotation "" ' "$session_log" || true)
[ "$stations" -ge 10 ] && [ "$buses" -ge 1 ] || fail "the bus map shows $stations station pins and $buses buses"
shows 4 '"查看地图"' || fail "the bus map is not on screen"
end_console
echo "1 passed, 0 failed"
