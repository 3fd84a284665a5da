#!/usr/bin/env bash
# End to end: the real application in its window front end on a virtual X server of
# 1280 x 1024, against the real simulator, on a fresh sandbox, used with xdotool's mouse
# and keys as a new rider would. Each step's picture of the window is read from the X
# server's own screen and compared with the console's `shot` of the same screen, reached
# by the same steps in a console of its own (its own fresh sandbox, the same simulator):
# at different scales, they must show the same. Both pictures of every step are kept in
# a folder whose name the run prints.
#   window.sh BUS BUS_SIM RESOURCES PNGPROBE PHOTOMAKER
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3 PROBE=$4 PHOTOMAKER=$5
. "$(dirname "$0")/common.sh"

# The simulator's buses stand still on a Friday morning, when line 1's next bus is some
# eight minutes from the station nearest the rider: within a reminder's longest lead.
# Both front ends keep the real clock, so that what they show of it agrees.
sim_time=$((service_time + 160))
sim_control /_sim/time "{\"now\": $sim_time}"
# The rider's position, given on the command line as ./run gives it: near 赤尾社区, in
# the simulated city's north-west.
position=22.562724,114.025807
# The window's settings name no position of their own, so that the command line's is
# the only one it has (and no desktop's location service is asked: the system bus is
# nowhere).
sed '/^ *"position": *"[^"]*",$/d' "$BUS_SETTINGS" >"$work/window-settings.json"
grep -q '"places"' "$work/window-settings.json" || fail "the window's settings lost their places"
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-system-bus
# The camera's pictures folder, with one picture in it.
mkdir "$work/pictures"
"$PHOTOMAKER" "$work/pictures/photo.png" 800 600 7 || fail "photomaker"
export BUS_PICTURES_DIR=$work/pictures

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
# A session bus of our own, with Debian's notification daemon on it: the desktop's
# notifications of the application go there. (Without an address libdbus, which SDL
# asks for one, would try to start a bus through a child forked from the application
# while its threads run; under the sanitizers that child can hang.)
command -v dbus-daemon >/dev/null && command -v dunst >/dev/null && command -v dunstctl >/dev/null ||
  fail "dbus-daemon or dunst is missing (scripts/setup installs them)"
spawn session-bus dbus-daemon --session --nofork --address="unix:path=$work/session-bus"
wait_for 60 test -S "$work/session-bus" || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session-bus
# dunst's built-in settings, whatever the machine's, but for a click on a notification:
# it runs the notification's default action, as a phone's banner opens its application.
# (dunstctl action does not in Debian's dunst 1.9.0 unless notifications are waiting.)
printf '[global]\n    mouse_left_click = do_action, close_current\n' >"$work/dunstrc"
spawn dunst dunst -config "$work/dunstrc"
notification_service() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q 'boolean true'
}
wait_for 60 notification_service || fail "dunst did not take the notification service"
# What the application says to the notification service, as it travels on the bus.
spawn notify-calls dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications'"
wait_for 60 grep -qs NameAcquired "$work/notify-calls.log" || fail "dbus-monitor did not start"

# ---- the console's twin, on a fresh sandbox of its own

window_sandbox=$BUS_SANDBOX
BUS_SANDBOX=$work/twin-sandbox
start_console twin
say "location ${position/,/ }"
BUS_SANDBOX=$window_sandbox
# twin COMMAND...: the rider's steps in the console, waited for: a command nobody knows
# after them comes back as an error once they have all been answered.
marks=0
twin() {
  marks=$((marks + 1))
  say "$@" "mark-$marks"
  wait_for 120 grep -q "unknown command mark-$marks\$" "$session_log" || fail "the console did not take: $*"
}
# twin_screen: the twin's screen as it prints it now, in $twin_text.
twin_screen() {
  local from
  from=$(wc -l <"$session_log")
  twin screen
  twin_text=$(tail -n +"$((from + 1))" "$session_log")
}
# twin_settle: a screen still asking the simulator (its spinner up) is waited for.
twin_settle() {
  local tries
  for tries in $(seq 30); do
    twin_screen
    grep -q 'ProgressHUD' <<<"$twin_text" || return 0
    twin 'wait 1'
  done
  fail "the console's screen still waits for the simulator"
}
# twin_shows PATTERN...: the twin's screen has a line matching each extended regular expression.
twin_shows() {
  twin_screen
  local pattern
  for pattern in "$@"; do grep -Eq -- "$pattern" <<<"$twin_text" || fail "the console's screen shows no $pattern"; done
}
# spot PATTERN: the middle, in points, of the first view on the twin's screen whose
# line matches the extended regular expression, in $spot_x and $spot_y: where the rider
# finds it on the phone. (Not in a subshell: the twin's marks count on.)
spot() {
  local line
  twin_screen
  line=$(grep -E -- "$1" <<<"$twin_text" | head -n 1) || true
  [ -n "$line" ] || fail "the console's screen shows nothing like $1"
  read -r spot_x spot_y < <(sed -E 's/^ *[A-Za-z]+ \(([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\).*/\1 \2 \3 \4/' <<<"$line" |
    awk '{ printf "%.1f %.1f\n", $1 + $3 / 2, $2 + $4 / 2 }')
}

# ---- the window

title=$(sed -n 's/.*"CFBundleDisplayName": *"\([^"]*\)".*/\1/p' "$RESOURCES/Info.json")
BUS_SETTINGS=$work/window-settings.json spawn bus "$BUS" --window --location "$position"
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
# click_on PATTERN: a click where the twin's screen has the view (see spot).
click_on() {
  spot "$1"
  click "$spot_x" "$spot_y"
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
# still: the window's picture the same twice a fifth of a second apart, so that what the
# finger set moving (a glide, a page settling) has stopped before the next click, which
# would stop it rather than tap; or ten seconds gone by.
still() {
  local tries
  for tries in $(seq 50); do
    geometry
    "$PROBE" xwd "$screen_dump" "$window_x,$window_y,$window_width,$window_height" "$work/still-1.png" || return 0
    sleep 0.2
    "$PROBE" xwd "$screen_dump" "$window_x,$window_y,$window_width,$window_height" "$work/still-2.png" || return 0
    "$PROBE" compare "$work/still-1.png" "$work/still-2.png" 0 >/dev/null && return 0
  done
}
# drag X1 Y1 X2 Y2: the same, let go at the second point, as a finger swipes, and
# waited for until what it moved stands still.
drag() {
  press_and_move "$@"
  xdotool mouseup 1
  still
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

# The lines tab, behind the guide, found the city from the position the command line
# gave: no spinner, and the window's own city lookup reached the simulator (the twin's
# is the other one). Without a position the window asks for no city.
lines_tab_shows_nearby_lines() {
  twin_settle
  twin_shows '"查看全部实时公交线路"' '"深圳"'
  agree lines-tab
  city_lookups() { [ "$(grep -c '/getcity ' "$work/sim.log")" -ge 2 ]; }
  wait_for 60 city_lookups || fail "the window asked for no city: it has no position"
}

# Line 1 from the list of all lines, by clicks; its board opens on the station nearest
# the position (which the window knows only from the command line) with its one-time
# guide over it.
open_line_1_by_clicking() {
  click_on 'Button .*"查看全部实时公交线路"'
  twin 'tap 查看全部实时公交线路' 'wait 1'
  twin_settle
  agree all-lines
  click_on '"1  开往 登良东"'
  twin 'tap 1  开往 登良东' 'wait 1'
  twin_settle
  agree line-1-guide
  click 160 284
  twin 'tap guide_ele-h.png' 'wait 1'
  twin_settle
  twin_shows '"候车站点：桃园中学"' '"最近的车：[^"]*还有[0-9]+站'
  agree line-1-board
}

# The line diagram follows the mouse held down sideways, as far as the console's scroll
# by the same points moves it; let go where it stands, a click on a station makes it
# the waiting station and centres the diagram on it.
drag_the_diagram_to_another_station() {
  press_and_move 260 300 100 300
  read -r finger_across _ <<<"$moved_points"
  twin "scroll $(awk -v d="$finger_across" 'BEGIN { printf "%.3f", -d - 10 }') 0"
  agree diagram-held-dragged
  xdotool mouseup 1
  twin_shows '"22\\n后海新村"'
  click_on 'Label .*"22\\n后海新村"'
  twin 'tap 后海新村' 'wait 1'
  twin_settle
  twin_shows '"候车站点：后海新村"'
  agree diagram-on-another-station
}

# from_the_board_to_the_more_tab: back off line 1's board and the list of all lines with
# Escape, then the more tab.
from_the_board_to_the_more_tab() {
  xdotool key Escape
  twin back 'wait 1'
  xdotool key Escape
  twin back 'wait 1'
  click 280 543
  twin 'tap 更多' 'wait 1'
}

# reminder_on_opening_line_1 NAME PATTERN: line 1 opened from the list of all lines on
# screen raises the reminder's alert, with the text PATTERN matches, which goes by itself.
# The alert stays for five seconds: the console's picture is taken first, on its own
# clock, and the window's right after the click.
reminder_on_opening_line_1() {
  spot '"1  开往 登良东"'
  twin 'tap 1  开往 登良东' 'wait 1'
  twin_shows '"到站提醒"' "$2"
  step=$((step + 1))
  local name
  name=$(printf '%02d-%s' "$step" "$1")
  twin "shot $pictures/$name.console.png"
  click "$spot_x" "$spot_y"
  same_as "$name" "$pictures/$name.console.png"
  twin 'wait 6'
  twin_settle
  agree "$1-gone"
}

# The waiting reminder, ten minutes ahead, from the more tab; then line 1's board again,
# whose bus some eight minutes away raises the reminder's alert.
waiting_reminder_alert() {
  from_the_board_to_the_more_tab
  click_on '"候车提醒设置"'
  twin 'tap 候车提醒设置' 'wait 1'
  agree reminder-settings
  click_on '"定时提醒"'
  twin 'tap 定时提醒' 'wait 1'
  agree reminder-lead-picker
  # The wheel turned up past its last row settles on it; the console's pick taps 完成 itself.
  spot 'Button .*"完成"'
  local done_x=$spot_x done_y=$spot_y
  spot 'PickerView '
  drag "$spot_x" "$(awk -v y="$spot_y" 'BEGIN { print y + 90 }')" "$spot_x" "$(awk -v y="$spot_y" 'BEGIN { print y - 90 }')"
  click "$done_x" "$done_y"
  twin 'pick 提前10分钟' 'wait 1'
  twin_shows '"提前10分钟"'
  agree reminder-lead-chosen
  click_on 'Switch '
  twin 'tap @timeSwitch' 'wait 1'
  twin_shows '^ *Switch .*\[on'
  agree reminder-on
  xdotool key Escape
  twin back 'wait 1'
  click 40 543
  twin 'tap 线路' 'wait 1'
  click_on 'Button .*"查看全部实时公交线路"'
  twin 'tap 查看全部实时公交线路' 'wait 1'
  twin_settle
  agree all-lines-again
  reminder_on_opening_line_1 reminder-alert '"1离本站还有[0-9]+站,约[^"]+"'
}

# In the background (F2), the bus's arrival at the station is a reminder the desktop's
# notification service shows: dunst, on the run's own session bus. A click on it brings
# the application back; back in front, a reminder is the application's own alert again,
# not the desktop's.
notification_in_the_background() {
  xdotool key F2
  twin background
  sim_control /_sim/time "{\"now\": $((sim_time + 500))}"
  shown() { [ "$(dunstctl count displayed)" -ge 1 ]; }
  wait_for 60 shown || fail "dunst shows no notification after F2"
  grep -q '1即将到站,请做好准备' "$work/notify-calls.log" || fail "the notification dunst shows is not the reminder"
  # The twin's board asks again ten seconds after its last answer, in the background too.
  twin 'wait 11'
  local notice
  notice=$(timeout 60 xdotool search --sync --onlyvisible --class Dunst | head -n 1) ||
    fail "dunst's notification has no window"
  xdotool mousemove --window "$notice" 20 10 click 1
  twin foreground 'wait 1'
  twin_settle
  agree back-from-the-notification
  # Line 1's board opened anew raises the reminder for the bus now at the station.
  xdotool key Escape
  twin back 'wait 1'
  agree all-lines-once-more
  reminder_on_opening_line_1 reminder-alert-in-front '"1即将到站,请做好准备"'
  [ "$(grep -c 'member=Notify$' "$work/notify-calls.log")" -eq 1 ] ||
    fail "the application in front still sent its reminder to the desktop"
}

# The message composer from the more tab's share sheet, left by its own 取消.
message_composer_cancelled_by_clicking() {
  from_the_board_to_the_more_tab
  click_on '"好友分享"'
  twin 'tap 好友分享' 'wait 1'
  agree share-sheet-for-a-message
  click_on 'Button .*"短信"'
  twin 'alert 短信' 'wait 1'
  twin_shows '"新信息"' 'Button .*"取消"'
  agree message-composer
  click_on 'Button .*"取消"'
  twin 'compose cancel' 'wait 1'
  twin_shows '"候车提醒设置"'
  agree message-composer-cancelled
}

# A report with a photo picked from the pictures folder: the camera screen offers its
# picture, a click chooses it, the shutter takes it; the form filled in and sent, the
# simulator's report platform holds the report with its photo.
photo_picked_and_report_sent() {
  click_on '"公交报警平台"'
  twin 'tap 公交报警平台' 'wait 1'
  click_on 'Button .*"我要举报"'
  twin 'tap 我要举报' 'wait 1'
  twin_settle
  agree report-form
  spot 'ASPlaceholderTextView'
  local description_x=$spot_x description_y=$spot_y
  # The first photo's button: the first button of the photos' strip, the form's last
  # scroll view.
  twin_screen
  read -r photo_x photo_y < <(awk '/ScrollView/ { button = "" } /Button \(/ && button == "" { button = $0 }
      END { gsub(/[(),]/, " ", button); split(button, f, " "); printf "%.1f %.1f\n", f[2] + f[4] / 2, f[3] + f[5] / 2 }' <<<"$twin_text")
  [ -n "$photo_x" ] || fail "the report form has no photo button"
  click "$photo_x" "$photo_y"
  twin 'tap 拍照' 'wait 1'
  twin_shows 'Label .*"photo.png"' 'ShutterButton .*\[disabled\]'
  agree camera-offers-the-pictures-folder
  click_on 'Label .*"photo.png"'
  twin 'tap photo.png' 'wait 1'
  twin_shows 'ShutterButton [^[]*$'
  agree picture-chosen
  click_on 'ShutterButton'
  twin "camera $work/pictures/photo.png" 'wait 1'
  twin_settle
  agree photo-taken
  click "$description_x" "$description_y"
  xdotool type --delay 20 'bus 1 window run'
  twin 'tap @descriptionInput' 'wait 1' 'keys bus 1 window run'
  # The form moves up as a field is edited: the number's field is found where it went.
  agree report-described
  click_on 'TextField .*"\[必填\]"'
  xdotool type --delay 20 13800138000
  twin 'tap @mobileInput' 'wait 1' 'keys 13800138000'
  agree report-filled
  click_on 'Button .*"发送"'
  twin 'tap 发送' 'wait 1'
  both_reports() { [ "$(sim_get /_sim/reports | grep -o '"bus 1 window run"' | wc -l)" -ge 2 ]; }
  wait_for 120 both_reports || fail "the window's report did not reach the simulator: $(sim_get /_sim/reports)"
  [ "$(sim_get /_sim/reports | grep -o '"pic":"[0-9a-f]\{32\}_[0-9]*"' | wc -l)" -eq 2 ] ||
    fail "the reports do not carry one photo each: $(sim_get /_sim/reports)"
  twin_settle
  twin_shows '"发送成功"'
  agree report-sent
  # Its notice gone, back to the more tab.
  twin 'wait 3'
  xdotool key Escape
  twin back 'wait 1'
  twin_shows '"候车提醒设置"'
  agree report-entry-left
}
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
echo "1 passed, 0 failed"
