#!/usr/bin/env bash
# End to end: a rider on the stations tab in the console, against the simulator
# process. Typing shows suggestions, a suggestion opens the lines through its station,
# and ten seconds later the lines have been asked for again.
#   stations.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
. "$(dirname "$0")/common.sh"

(cd "$work" && printf '%s\n' 'tap 站点' 'tap @searchBar' 'type 华强' 'screen' 'tap 华强站' 'wait 1' 'screen' \
  'shot lines.png' 'wait 10' 'screen' 'tap nav_back.png' 'wait 1' 'tap 取消' 'wait 1' 'screen' 'quit' |
  "$BUS" --console > "$work/out.log")

screens() { awk -v n="$1" '/^Window/{k++} k==n' "$work/out.log"; }
screens 1 | grep -q '"华强站"' || fail "no suggestion 华强站 after typing 华强"
screens 2 | grep -q '"共 [0-9]* 条线路"' || fail "the lines through 华强站 show no count"
screens 2 | grep -q '"开往 ' || fail "the lines through 华强站 show no line"
screens 2 | grep -Eq '"([0-9]+分钟|即将到站|还没发车)" #9292' || fail "the lines show no wait"
asked=$(grep -c 'get_line_by_station' "$work/sim.log" || true)
[ "$asked" -eq 2 ] || fail "the lines were asked for $asked times in 11 s, not twice"
screens 3 | grep -q '"共 [0-9]* 条线路"' || fail "the refreshed lines show no count"
screens 4 | grep -q '" 华强站"' || fail "the station is not among the frequent stations"
[ -s "$work/lines.png" ] || fail "shot lines.png was not written"
echo "1 passed, 0 failed"
