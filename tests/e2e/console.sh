#!/usr/bin/env bash
# End to end: the real simulator process and the real application, driven through the
# console front end on a fresh sandbox, as a person would with ./run.
#   console.sh BUS BUS_SIM RESOURCES PNGPROBE
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3 PROBE=$4
. "$(dirname "$0")/common.sh"

printf 'screen\ntap 站点\nscreen\nwait 1\nquit\n' | "$BUS" --console > "$work/out.log"
for title in 线路 站点 换乘 更多; do grep -q "\"$title\"" "$work/out.log" || fail "tab title $title missing"; done
# The second screen shows the stations tab selected.
awk '/^Window/{n++} n==2' "$work/out.log" | grep -B0 -A1 'Button (80, 519, 80, 49) #1 .*\[selected\]' >/dev/null ||
  fail "the stations tab is not selected after tapping it"
# The launch checks reached the simulator.
for op in get_realtime_city getnotices /lookup /feedback/check; do
  grep -q -- "$op" "$work/sim.log" || fail "launch check $op did not reach the simulator"
done
# Screenshots, named relative to the current directory, show the shell on the tab
# tapped: the selected tab's title white (the labels lie at (0, 548, 80, 19) and
# (80, 548, 80, 19), doubled in pixels), the other's not, over the bar's strip.
(cd "$work" && printf 'shot a.png\ntap 站点\nshot b.png\nquit\n' | "$BUS" --console > "$work/shots.log")
white_pixels() { "$PROBE" "$1" "$2" | awk '$3 >= 250 && $4 >= 250 && $5 >= 250' | wc -l; }
lines_label=0,1096,160,38 stations_label=160,1096,160,38
for shot in a b; do
  [ -s "$work/$shot.png" ] || fail "shot $shot.png was not written"
  [ "$("$PROBE" "$work/$shot.png" 6,1042 639,1135)" = "6 1042 133 189 231
639 1135 133 189 231" ] || fail "$shot.png does not show the tab strip across the bottom of the screen"
done
[ "$(white_pixels "$work/a.png" "$lines_label")" -gt 20 ] && [ "$(white_pixels "$work/a.png" "$stations_label")" -eq 0 ] ||
  fail "a.png does not show the lines tab selected"
[ "$(white_pixels "$work/b.png" "$stations_label")" -gt 20 ] && [ "$(white_pixels "$work/b.png" "$lines_label")" -eq 0 ] ||
  fail "b.png does not show the stations tab selected"
# Settings survive a restart in the same sandbox.
printf 'quit\n' | "$BUS" --console > /dev/null
test -s "$BUS_SANDBOX/Library/Preferences/defaults.json" || fail "no settings file after two runs"
grep -q '"version"' "$BUS_SANDBOX/Library/Preferences/defaults.json" || fail "the migration's version was not stored"
# A journey planned as a rider does: both places typed, each fitting several places;
# the start's candidates come first, then the end's, and the form searches again by
# itself after each pick. The rows to tap are read from the screen as it shows them.
# The plans are read, searched again with fewer changes, and one is opened on its map.
export BUS_START_TIME=$service_time
sim_control /_sim/time "{\"now\": $service_time}"
start_console journey
# A pick goes back to the form, which searches once it is on screen again; the
# second wait lets that answer come and its screen slide in.
# The text of row N on the last screen the session printed.
row() { screen "$1" | grep -o "\"$2\\.[^\"]*\"" | head -1 | tr -d '"' || true; }
say 'tap 换乘' 'tap @startTextField' 'type 中学\n' 'tap @endTextField' 'type 公园\n' 'tap 查询' 'wait 1'
look 1
# The console, launched and on the network, has loaded no windowing library (SDL2
# and what it brings load only with a window), nor D-Bus (the desktop's notification
# and location services, libdbus and libsystemd behind them, are the window's too),
# and its HTTP brought no library for a protocol it does not speak.
maps=$(cat "/proc/$session_pid/maps") || fail "cannot read the console's memory map"
grep -q 'libpango' <<<"$maps" || fail "the memory map does not look like the console's"
! grep -Eiq 'libSDL2|libbus-window' <<<"$maps" || fail "the console has loaded a windowing library"
! grep -Eiq 'libdbus|libbus-dbus|libsystemd' <<<"$maps" || fail "the console has loaded D-Bus"
! grep -Eiq 'libcurl|libldap|libkrb5|librtmp|libssh2|libgnutls' <<<"$maps" ||
  fail "the console has loaded a library for a protocol it does not speak"
shows 1 '"选择起点"' || fail "the start's candidates do not come first"
start=$(row 1 2)
[ -n "$start" ] || fail "no second start candidate"
say "tap $start" 'wait 1' 'wait 1'
look 2
shows 2 '"选择终点"' || fail "the end's candidates do not follow"
end=$(row 2 3)
[ -n "$end" ] || fail "no third end candidate"
say "tap $end" 'wait 1' 'wait 1'
look 3
[ "$(grep -c 'GET /transit/search' "$work/sim.log")" -eq 3 ] || fail "the journey did not take three searches"
for place in "${start#2.}" "${end#3.}"; do
  grep -q "$place" "$BUS_SANDBOX/Library/Preferences/defaults.json" || fail "$place is not in the place history"
done
shows 3 '"换乘方案"' || fail "the plans are not listed"
shows 3 '"[0-9]+(小时)?([0-9]+分)?,[0-9.]+公里"' || fail "the plans show no duration and distance"
say 'tap 少换乘' 'wait 1'
look 4
[ "$(grep -c 'GET /transit/search' "$work/sim.log")" -eq 4 ] || fail "少换乘 did not search again"
shows 4 '"01"' || fail "no plan after searching with fewer changes"
say 'tap 01' 'tap 查看地图' 'wait 1' 'wait 1' 'map'
look 5
shows 5 '"查看地图"' || fail "the plan's map is not on screen"
grep -q '^overlay .* polyline' "$session_log" || fail "the plan's map draws no line"
end_console
echo "1 passed, 0 failed"
