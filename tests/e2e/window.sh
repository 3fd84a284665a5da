#!/usr/bin/env bash
# End to end: the real application in its window front end on a virtual X server,
# against the real simulator. A click on the stations tab must show in the pixels the
# application draws, and Escape must end it.
#   window.sh BUS BUS_SIM RESOURCES PNGPROBE
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3 PROBE=$4
. "$(dirname "$0")/common.sh"

# A display of our own: Xvfb takes a free number and writes it on descriptor 3 once
# it accepts connections.
if command -v Xvfb >/dev/null; then
  exec 3>"$work/display"
  spawn xvfb Xvfb -displayfd 3 -screen 0 700x1200x24 -nolisten tcp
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
export DISPLAY=:$(cat "$work/display") BUS_WINDOW_SHOT=$work/shot.png
# There is no session bus here. Without an address libdbus, which SDL asks for one,
# tries to start a bus through a child forked from the application while its threads
# run; under the sanitizers that child can hang, and the application with it, reading
# the child's answer. An address where nothing listens fails at once.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus

title=$(sed -n 's/.*"CFBundleDisplayName": *"\([^"]*\)".*/\1/p' "$RESOURCES/Info.json")
spawn bus "$BUS" --window
bus_pid=$spawned_pid
# By process: xdotool matches names through the legacy title property, which cannot
# hold Chinese in the C locale.
# If none comes, whether the application still runs and where each of its threads
# stands tells a hang at start from a window the search did not find.
no_window() {
  if kill -0 "$bus_pid" 2>/dev/null; then
    echo "the application still runs; its threads:"
    command -v gdb >/dev/null && timeout 60 gdb -batch -p "$bus_pid" -ex "thread apply all bt" 2>&1 | grep -E '^(Thread|#)' | head -n 200
  fi
  fail "no window appeared"
}
window=$(timeout 120 xdotool search --sync --pid "$bus_pid" | head -n 1) || no_window
[ "$(xdotool getwindowname "$window")" = "$title" ] || fail "the window is not titled $title"

# The tab labels' frames in pixels: (0, 548, 80, 19) and (80, 548, 80, 19) at scale 2.
lines_label=0,1096,160,38
stations_label=160,1096,160,38
white_pixels() { "$PROBE" "$work/frame.png" "$1" | awk '$3 >= 250 && $4 >= 250 && $5 >= 250' | wc -l; }
shot() {
  rm -f "$BUS_WINDOW_SHOT"
  kill -USR1 "$bus_pid" 2>/dev/null || fail "the application has ended"
  wait_for 60 test -s "$BUS_WINDOW_SHOT" || fail "no frame written within 60 s"
  mv "$BUS_WINDOW_SHOT" "$work/frame.png"
}
# The selected tab's label is drawn white and the other's not. The click travels
# through the X server while the signal does not, so a frame may be taken too early:
# look again for a while.
drawn_selected() {
  local selected=$1 other=$2
  for _ in $(seq 300); do
    shot
    [ "$(white_pixels "$selected")" -gt 20 ] && [ "$(white_pixels "$other")" -eq 0 ] && return 0
    sleep 0.1
  done
  return 1
}

drawn_selected "$lines_label" "$stations_label" || fail "the lines tab is not drawn selected at launch"
xdotool mousemove --window "$window" 240 1086 click 1
drawn_selected "$stations_label" "$lines_label" || fail "the stations tab is not drawn selected after the click"

xdotool key Escape
ended() { ! kill -0 "$bus_pid" 2>/dev/null; }
wait_for 60 ended || fail "Escape did not end the application"
status=0
wait "$bus_pid" || status=$?
[ "$status" -eq 0 ] || fail "the application exited with status $status"
echo "1 passed, 0 failed"
