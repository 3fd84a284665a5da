#!/usr/bin/env bash
# End to end: the real application in its window front end on a virtual X server of
# 1280 x 1024, against the real simulator, on a fresh sandbox, used with xdotool's mouse
# and keys as a new rider would. Each step's picture of the window is read from the X
# server's own screen and compared with the console's `shot` of the same screen, reached
# by the same steps in a console of its own (its own fresh sandbox, the same simulator):
# at different scales, they must show the same. Both pictures of every step are kept in
# a folder whose name the run prints.
#   window.sh BUS BUS_SIM RESOURCES PNGPROBE
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3 PROBE=$4
. "$(dirname "$0")/common.sh"

# A new rider's first run: no city stored, the guide not yet closed.
rm -rf "$BUS_SANDBOX"
pictures=$(mktemp -d "${TMPDIR:-/tmp}/window-run.XXXXXX")
echo "the window run's pictures: $pictures"

# A display of our own: Xvfb takes a free number and writes it on descriptor 3 once it
# accepts connections, and keeps its screen in a file there as an X screen dump.
if command -v Xvfb >/dev/null; then
  exec 3>"$work/display"
  spawn xvfb Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -fbdir "$work"
  exec 3>&-
  xvfb_pid=$spawned_pid
  xvfb_settled() { test -s "$work/display" || ! kill -0 "$xvfb_pid" 2>/dev/null; }
  wait_for 60 xvfb_settled || true
fi
if [ ! -s "$work/display" ]; then
  echo "skipped: no Xvfb"
  exit 77
fi
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/setup installs it)"
export DISPLAY=:$(cat "$work/display")
screen_dump=$work/Xvfb_screen0
# There is no session bus here. Without an address libdbus, which SDL asks for one,
# tries to start a bus through a child forked from the application while its threads
# run; under the sanitizers that child can hang, and the application with it, reading
# the child's answer. An address where nothing listens fails at once.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus

# ---- the console's twin, on a fresh sandbox of its own

window_sandbox=$BUS_SANDBOX
BUS_SANDBOX=$work/twin-sandbox
start_console twin
BUS_SANDBOX=$window_sandbox
# twin COMMAND...: the rider's steps in the console, waited for: a command nobody knows
# after them comes back as an error once they have all been answered.
marks=0
twin() {
  marks=$((marks + 1))
  say "$@" "mark-$marks"
  wait_for 120 grep -q "unknown command mark-$marks\$" "$session_log" || fail "the console did not take: $*"
}

# ---- the window

title=$(sed -n 's/.*"CFBundleDisplayName": *"\([^"]*\)".*/\1/p' "$RESOURCES/Info.json")
spawn bus "$BUS" --window
bus_pid=$spawned_pid
# If none comes, whether the application still runs and where each of its threads
# stands tells a hang at start from a window the search did not find.
no_window() {
  if kill -0 "$bus_pid" 2>/dev/null; then
    echo "the application still runs; its threads:"
    command -v gdb >/dev/null && timeout 60 gdb -batch -p "$bus_pid" -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' | head -n 200
  fi
  fail "no window appeared"
}
# By process: xdotool matches names through the legacy title property, which cannot
# hold Chinese in the C locale.
window=$(timeout 120 xdotool search --sync --onlyvisible --pid "$bus_pid" | head -n 1) || no_window
[ "$(xdotool getwindowname "$window")" = "$title" ] || fail "the window is not titled $title"

# Where the window is and its size: X, Y, WIDTH, HEIGHT in the screen's pixels.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  window_x=$X window_y=$Y window_width=$WIDTH window_height=$HEIGHT
}
# The pixel of the window a point of the phone's screen is drawn at, at the window's scale.
pixel() {
  geometry
  awk -v x="$1" -v y="$2" -v w="$window_width" -v h="$window_height" 'BEGIN {
    s = w / 320 < h / 568 ? w / 320 : h / 568
    printf "%d %d\n", (w - 320 * s) / 2 + x * s + 0.5, (h - 568 * s) / 2 + y * s + 0.5 }'
}
click() {
  read -r px py < <(pixel "$1" "$2")
  xdotool mousemove --window "$window" "$px" "$py" click 1
}
# press_and_move X1 Y1 X2 Y2: the left button pressed at the first point and moved to
# the second in steps, as a finger that then stays on the glass; moved_points then says
# how far it went in points (its own pixels over the window's scale), across and down.
press_and_move() {
  local from_x from_y to_x to_y i
  read -r from_x from_y < <(pixel "$1" "$2")
  read -r to_x to_y < <(pixel "$3" "$4")
  xdotool mousemove --window "$window" "$from_x" "$from_y" mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$window" $((from_x + (to_x - from_x) * i / 8)) $((from_y + (to_y - from_y) * i / 8))
  done
  moved_points=$(awk -v dx=$((to_x - from_x)) -v dy=$((to_y - from_y)) -v w="$window_width" -v h="$window_height" \
    'BEGIN { s = w / 320 < h / 568 ? w / 320 : h / 568; printf "%.3f %.3f\n", dx / s, dy / s }')
}
# drag X1 Y1 X2 Y2: the same, let go at the second point, as a finger swipes.
drag() {
  press_and_move "$@"
  xdotool mouseup 1
}

# ---- steps

step=0
last_console=
# agree NAME: the window, read from the X server, shows what the console's shot of the
# same screen shows. The rider's input travels through the X server and animations run
# in the window's real time, so the picture is taken again until it agrees, or the
# bound for a screen that never comes is reached.
agree() {
  step=$((step + 1))
  local name
  name=$(printf '%02d-%s' "$step" "$1")
  last_console=$pictures/$name.console.png
  twin "shot $last_console"
  test -s "$last_console" || fail "the console wrote no picture for $name"
  same_as "$name" "$last_console"
}
# same_as NAME CONSOLE_PICTURE: as agree, against a picture the console took before.
same_as() {
  local name=$1 console=$2 verdict="" tries
  for tries in $(seq 600); do
    kill -0 "$bus_pid" 2>/dev/null || fail "the application has ended before $name"
    geometry
    "$PROBE" xwd "$screen_dump" "$window_x,$window_y,$window_width,$window_height" "$pictures/$name.window.png" ||
      fail "the window's picture for $name cannot be read"
    verdict=$("$PROBE" compare "$pictures/$name.window.png" "$console" 3) && return 0
    sleep 0.1
  done
  fail "$name: the window does not show what the console does ($verdict); see $pictures"
}
# A step that needs what other work brings, until it is written.
pending=()
pending() { pending+=("$1: $2"); }

# The window fits the screen: the largest that fits, all of it on the screen.
geometry
[ "$window_y" -ge 0 ] && [ $((window_y + window_height)) -le 1024 ] && [ "$window_x" -ge 0 ] &&
  [ $((window_x + window_width)) -le 1280 ] || fail "the window lies off the screen: $window_width x $window_height at $window_x, $window_y"
[ "$window_height" -eq 1024 ] && [ "$window_width" -eq 577 ] ||
  fail "the window is $window_width x $window_height, not the largest that fits 1280 x 1024 (577 x 1024)"

agree guide

# The guide's pages go by dragging, as a finger swipes them; the last one's picture closes it.
for page in 2 3 4; do
  drag 280 300 40 310
  twin 'scroll 320 0'
  agree "guide-page-$page"
done
click 160 284
twin 'tap 开始使用' 'wait 1'
agree guide-closed

lines_tab_shows_nearby_lines() { pending lines-tab "the position ./run gives (--location), so that nearby lines show"; }
open_line_1_by_clicking() { pending line-1 "nearby lines on the lines tab to click line 1 in"; }
drag_the_diagram_to_another_station() { pending diagram "line 1's board open in both"; }
waiting_reminder_alert() { pending reminder "the waiting reminder's alert in the window"; }
notification_in_the_background() { pending notification "F2 and a desktop notification on a session bus with a notification daemon"; }
message_composer_cancelled_by_clicking() { pending composer "the message composer's buttons in the window"; }
photo_picked_and_report_sent() { pending report "the camera's choice of pictures in the window"; }
lines_tab_shows_nearby_lines
open_line_1_by_clicking
drag_the_diagram_to_another_station
waiting_reminder_alert
notification_in_the_background
message_composer_cancelled_by_clicking
photo_picked_and_report_sent

click 280 543
twin 'tap 更多'
agree more-tab

# The notice board's list follows the mouse held down, from where it passed the
# threshold of a drag: as far as the console's scroll by the same number of points moves
# it (short of the end, where the board would load more). Without drags it would not
# have moved.
click 160 132
twin 'tap 公告牌' 'wait 1'
agree notice-board
press_and_move 160 400 160 350
read -r _ finger_down <<<"$moved_points"
twin "scroll 0 $(awk -v d="$finger_down" 'BEGIN { printf "%.3f", -d - 10 }')"
agree notice-board-held-dragged
xdotool mouseup 1

# Escape goes one step back: off the pushed board, then the share sheet away; on a
# tab's own screen it does nothing, and the application goes on.
xdotool key Escape
twin back 'wait 1'
agree board-left
click 160 292
twin 'tap 好友分享' 'wait 1'
agree share-sheet
xdotool key Escape
twin back 'wait 1'
agree share-sheet-closed
more_tab=$last_console
xdotool key Escape

# Resized narrower, the window keeps the screen's aspect and draws it at its new size
# (still the more tab: the Escape before did nothing).
xdotool windowsize "$window" 400 1024
resized() { geometry; [ "$window_width" -eq 400 ] && [ "$window_height" -eq 710 ]; }
wait_for 60 resized || fail "resized to 400 wide, the window is $window_width x $window_height, not 400 x 710"
step=$((step + 1))
same_as "$(printf '%02d' "$step")-resized" "$more_tab"
click 40 543
twin 'tap 线路'
agree lines-tab-in-the-smaller-window

end_console
# Ctrl+Q quits; the window goes first.
started=$(date +%s%N)
xdotool key ctrl+q
ended() { ! kill -0 "$bus_pid" 2>/dev/null; }
wait_for 60 ended || fail "Ctrl+Q did not end the application"
echo "the application ended $((($(date +%s%N) - started) / 1000000)) ms after Ctrl+Q"
status=0
wait "$bus_pid" || status=$?
[ "$status" -eq 0 ] || fail "the application exited with status $status"
for step in "${pending[@]}"; do echo "pending: $step"; done
echo "1 passed, 0 failed"
