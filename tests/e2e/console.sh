#!/usr/bin/env bash
# End to end: the real simulator process and the real application, driven through the
# console front end on a fresh sandbox, as a person would with ./run.
#   console.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
. "$(dirname "$0")/common.sh"

printf 'screen\ntap 站点\nscreen\nwait 1\nquit\n' | "$BUS" --console > "$work/out.log"
for title in 线路 站点 换乘 更多; do grep -q "\"$title\"" "$work/out.log" || fail "tab title $title missing"; done
# The second screen shows the stations tab selected.
awk '/^Window/{n++} n==2' "$work/out.log" | grep -B0 -A1 'Button (80, 519, 80, 49) #1 \[selected\]' >/dev/null ||
  fail "the stations tab is not selected after tapping it"
# The launch checks reached the simulator.
for op in get_realtime_city getnotices /lookup /feedback/check; do
  grep -q -- "$op" "$work/sim.log" || fail "launch check $op did not reach the simulator"
done
# Settings survive a restart in the same sandbox.
printf 'quit\n' | "$BUS" --console > /dev/null
test -s "$BUS_SANDBOX/Library/Preferences/defaults.json" || fail "no settings file after two runs"
grep -q '"version"' "$BUS_SANDBOX/Library/Preferences/defaults.json" || fail "the migration's version was not stored"
echo "1 passed, 0 failed"
