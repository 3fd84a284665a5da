# What the end-to-end runs share, sourced with RESOURCES and SIM set: a scratch folder,
# the simulator on ports of its own and a copy of the settings pointing there, so that
# the simulator and the application meet, and clean-up of every process started
# with `spawn`.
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

# The simulator takes free ports the system picks and writes down where it listens;
# the settings' host map is pointed there, address by address, so runs side by side
# never collide. The bounds below are for a simulator that never comes: each wait
# ends as soon as what it waits for is there.
# SIM_ARGS (an array, optional): more of the simulator's arguments.
spawn sim "$SIM" --port 0 --addresses "$work/addresses" ${SIM_ARGS[@]+"${SIM_ARGS[@]}"}
wait_for 120 test -s "$work/addresses" || fail "the simulator did not start"
rewrite=()
while read -r address; do
  rewrite+=(-e "s/\"${address%:*}:18620\"/\"$address\"/g")
done <"$work/addresses"
sed "${rewrite[@]}" "$RESOURCES/settings.json" > "$work/settings.json"
grep -q '"127.0.0.1:18620"' "$work/settings.json" && fail "the simulator does not listen on 127.0.0.1"
# The bus API's address, for control requests.
port=$(sed -n 's/^127\.0\.0\.1://p' "$work/addresses")
export BUS_SETTINGS=$work/settings.json BUS_RESOURCES=$RESOURCES BUS_SANDBOX=$work/sandbox TZ=Asia/Shanghai

# The sandbox as a rider's runs after the first leave it: the default city stored and
# the lines tab's guide closed, so that neither the city lookup's overlay nor the guide
# covers the screen. Runs about the first launch start on an empty sandbox instead.
after_first_run() {
  mkdir -p "$BUS_SANDBOX/Library/Preferences"
  printf '{"cityName": "深圳", "cityNumber": "860515", "isVyxFirst": false}' \
    > "$BUS_SANDBOX/Library/Preferences/defaults.json"
}
after_first_run

# sim_control PATH JSON: a control request to the simulator (its /_sim/... paths).
sim_control() {
  local reply
  exec 5<>"/dev/tcp/127.0.0.1/$port"
  printf 'POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: %s\r\nConnection: close\r\n\r\n%s' \
    "$1" "${#2}" "$2" >&5
  reply=$(cat <&5)
  exec 5<&-
  [[ $reply == "HTTP/1.1 200"* ]] || fail "control $1 $2 was refused: $reply"
}

# sim_get PATH: a control path's answer body.
sim_get() {
  local reply
  exec 6<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$1" >&6
  reply=$(cat <&6)
  exec 6<&-
  printf '%s' "${reply#*$'\r\n\r\n'}"
}

# A Friday morning in the city, inside the service hours of every day line: the
# console starts its clock there, and runs that pin the simulator to it agree on
# the hour whenever they run.
service_time=1715299200

# An interactive console session, for runs that act between the rider's commands:
# start_console NAME starts it with its output in $work/NAME.log; say sends it lines;
# end_console quits it and waits for it to end.
start_console() {
  session_log=$work/$1.log
  mkfifo "$work/$1.in"
  # Read and write, so that opening it waits for nobody.
  exec 3<>"$work/$1.in"
  # Started here rather than by spawn: a background command's input is its own to name.
  "$BUS" --console <&3 >"$session_log" 2>&1 &
  session_pid=$!
  spawned+=("$session_pid")
}
say() { printf '%s\n' "$@" >&3; }
end_console() {
  say quit
  exec 3>&-
  wait_for 120 sh -c "! kill -0 $session_pid 2>/dev/null" || fail "the console did not end"
}
# look N: asks for the screen, the session's Nth, and waits until it is printed whole
# (the "ok" of a `wait 0` after it closes it).
look() {
  say screen 'wait 0'
  wait_for 120 sh -c "[ \$(grep -c '^Window' '$session_log') -ge $1 ] && tail -1 '$session_log' | grep -q '^ok'" ||
    fail "screen $1 did not come"
}
# screen N: the Nth screen the session printed.
screen() { awk -v n="$1" '/^Window/{k++} k==n && !/^ok$/' "$session_log"; }
# shows N PATTERN: whether the Nth screen has a line matching the extended regular
# expression (read whole first: a grep that stops early would break the pipe).
shows() { grep -Eq -- "$2" <<<"$(screen "$1")"; }
