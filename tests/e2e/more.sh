#!/usr/bin/env bash
# End to end: a rider switches a waiting reminder on from the more tab, against the
# simulator process, then opens a line in the console: the board raises the reminder's
# alert as a bus comes within the lead chosen. The more tab's share sheet then hands the
# invitation to the SMS composer, which the console answers.
#   more.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
. "$(dirname "$0")/common.sh"

export BUS_START_TIME=$service_time
sim_control /_sim/time "{\"now\": $service_time}"
start_console more
say 'tap 更多' 'wait 1'
look 1
shows 1 '"候车提醒设置"' || fail "the more tab shows no reminders' settings entry"
shows 1 '"公交报警平台"' || fail "the more tab of the default city has no report entry"
# The longest lead, so that a bus on its way is within it.
say 'tap 候车提醒设置' 'wait 1' 'tap 定时提醒' 'pick 提前10分钟' 'tap @timeSwitch' 'wait 1'
look 2
shows 2 '"提前10分钟"' || fail "the chosen lead is not shown"
shows 2 '^ *Switch .*\[on' || fail "the time reminder is not on"

# The tab bar stayed: the rider goes to the lines tab and opens line 1's board.
say 'tap 线路' 'wait 1' 'tap @searchBar' 'type 1'
look 3
direction=$(screen 3 | grep -o '"1  开往 [^"]*"' | sed -n 1p | tr -d '"')
[ -n "$direction" ] || fail "typing 1 offers no direction of line 1"
# The board's first answer raises the reminder; its alert comes half a second later,
# over the board's one-time guide.
say "tap $direction" 'wait 1'
look 4
shows 4 '"到站提醒"' || fail "no reminder alert on the board"
shows 4 '"1路?(离本站还有[0-9]+站,约[^"]+|即将到站,请做好准备)"' || fail "the reminder does not name the line"
say 'alert 知道了' 'tap guide_ele-h.png' 'wait 1'

# Back from the board and out of the line search, whose results hide the tab bar, the
# application is shared by SMS from the more tab.
say 'tap nav_back.png' 'wait 1' 'tap 取消' 'wait 1' 'tap 更多' 'wait 1' \
  'tap nav_back.png' 'wait 1' 'tap 好友分享' 'alert 短信' 'wait 0.1'
look 5
shows 5 '朗途公交.*iPhone http://[^ ]+/edd.*Android http://[^ ]+/abc' || fail "the message composer does not show the invitation"
say 'compose send' 'wait 1'
look 6
shows 6 '"候车提醒设置"' || fail "the composer did not go after sending"
end_console
echo "1 passed, 0 failed"
