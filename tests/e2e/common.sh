# What the end-to-end runs share, sourced with RESOURCES and SIM set: a scratch folder,
# a copy of the settings on a port of our own so that the simulator and the
# application meet there, and clean-up of every process started with `spawn`.
# Logs go to $work/NAME.log; `fail` prints them all.

work=$(mktemp -d)
spawned=()
cleanup() {
  local pid
  for pid in "${spawned[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  local log
  for log in "$work"/*.log; do echo "--- $(basename "$log" .log)"; cat "$log"; done
  exit 1
}

# spawn NAME COMMAND...: runs it in the background, output in $work/NAME.log, pid in $spawned_pid.
spawn() {
  local name=$1
  shift
  "$@" >"$work/$name.log" 2>&1 &
  spawned_pid=$!
  spawned+=("$spawned_pid")
}

# wait_for SECONDS COMMAND...: true as soon as the command succeeds, false when time is up.
wait_for() {
  local tries=$(($1 * 20))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.05
  done
}

port=$(( 20000 + RANDOM % 20000 ))
sed "s/:18620\"/:$port\"/g" "$RESOURCES/settings.json" > "$work/settings.json"
export BUS_SETTINGS=$work/settings.json BUS_RESOURCES=$RESOURCES BUS_SANDBOX=$work/sandbox TZ=Asia/Shanghai
mkdir -p "$BUS_SANDBOX"

spawn sim "$SIM" --port "$port"
wait_for 5 grep -q "listening on 127.0.0.4:$port" "$work/sim.log" || fail "the simulator did not start"
