#!/usr/bin/env bash
# End to end: the real simulator process and the real application, driven through the
# console front end on a fresh sandbox, as a person would with ./run.
#   console.sh BUS BUS_SIM RESOURCES
set -euo pipefail
bus=$1 sim=$2 resources=$3
work=$(mktemp -d)
sim_pid=
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# A port of our own, written into a copy of the settings so both processes use it.
port=$(( 20000 + RANDOM % 20000 ))
sed "s/:18620\"/:$port\"/g" "$resources/settings.json" > "$work/settings.json"
export BUS_SETTINGS=$work/settings.json BUS_RESOURCES=$resources BUS_SANDBOX=$work/sandbox TZ=Asia/Shanghai
mkdir -p "$BUS_SANDBOX"

"$sim" --port "$port" 2>"$work/sim.log" &
sim_pid=$!
for _ in $(seq 100); do grep -q "listening on 127.0.0.4:$port" "$work/sim.log" && break; sleep 0.05; done

fail() { echo "FAIL: $*"; echo "--- output"; cat "$work/out"; echo "--- simulator"; cat "$work/sim.log"; exit 1; }

printf 'screen\ntap 站点\nscreen\nwait 1\nquit\n' | "$bus" --console > "$work/out"
for title in 线路 站点 换乘 更多; do grep -q "\"$title\"" "$work/out" || fail "tab title $title missing"; done
# The second screen shows the stations tab selected.
awk '/^Window/{n++} n==2' "$work/out" | grep -B0 -A1 'Button (80, 519, 80, 49) #1 \[selected\]' >/dev/null ||
  fail "the stations tab is not selected after tapping it"
# The launch checks reached the simulator.
for op in get_realtime_city getnotices /lookup /feedback/check; do
  grep -q -- "$op" "$work/sim.log" || fail "launch check $op did not reach the simulator"
done
# Settings survive a restart in the same sandbox.
printf 'quit\n' | "$bus" --console > /dev/null
test -s "$BUS_SANDBOX/Library/Preferences/defaults.json" || fail "no settings file after two runs"
grep -q '"version"' "$BUS_SANDBOX/Library/Preferences/defaults.json" || fail "the migration's version was not stored"
echo "1 passed, 0 failed"
