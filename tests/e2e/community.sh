#!/usr/bin/env bash
# End to end: a rider reads the notice board in the console, against the simulator
# process, and pages through it to its last notice; then rates a line from its board's
# menu and finds the rating first in the list.
#   community.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
. "$(dirname "$0")/common.sh"

export BUS_START_TIME=$service_time
sim_control /_sim/time "{\"now\": $service_time}"
start_console community
say 'notices' 'wait 1'
look 1
shows 1 '"公告牌"' || fail "the notice board is not on screen"
shows 1 '"来源:[^"]*\\n       ' || fail "the newest notice is not open with its source and text"
shows 1 '"2024年05月01日 08:00"' || fail "the open notice shows no date"
# Down to the end twice: the second and the third page.
say 'scroll 0 3000' 'wait 1' 'scroll 0 3000' 'wait 1' 'scroll 0 3000' 'wait 1'
look 2
pages=$(grep -c 'getnotices' "$work/sim.log" || true)
# The launch's check, the board's first page and two more.
[ "$pages" -eq 4 ] || fail "the notices were asked for $pages times, not 4"
shows 2 '"正在查询\.\.\."' && fail "the list still ends in a load-more row"
# A pull reloads the first page.
say 'scroll 0 -3000' 'pull' 'wait 1'

# Line 1's board, its menu, 评价, then the write button: three stars and a comment.
say 'tap nav_back.png' 'wait 1' 'tap 线路' 'tap @searchBar' 'type 1'
look 3
# Counted once the console has gone on past the pull: its answer came before that.
[ "$(grep -c 'getnotices' "$work/sim.log")" -eq 5 ] || fail "a pull did not reload the notices"
direction=$(screen 3 | grep -o '"1  开往 [^"]*"' | sed -n 1p | tr -d '"')
[ -n "$direction" ] || fail "typing 1 offers no direction of line 1"
say "tap $direction" 'wait 1' 'tap guide_ele-h.png' 'wait 1' 'tap nav_list.png' 'tap 评价' 'wait 1'
look 4
shows 4 '"共有[0-9]+人参与评价"' || fail "the ratings of line 1 show no count"
before=$(screen 4 | grep -o '"共有[0-9]*人参与评价"' | grep -o '[0-9]*')
say 'tap nav_comment.png' 'wait 1' 'tap #13' 'tap @textView' 'type 早高峰也很准时' 'tap 提交' 'wait 2'
look 5
shows 5 "\"共有$((before + 1))人参与评价\"" || fail "the count did not grow by one after the rating"
first_row=$(screen 5 | grep -E '"(早高峰也很准时|匿名|老王|上班族小李|阿珍|乘客)"' | sed -n 1,2p)
grep -q '"早高峰也很准时"' <<<"$first_row" || fail "the new rating is not the first row: $first_row"
grep -q 'commit_score' "$work/sim.log" || fail "the rating was not sent"
end_console
echo "1 passed, 0 failed"
