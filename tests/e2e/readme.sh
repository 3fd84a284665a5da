#!/usr/bin/env bash
# End to end: every example of the README that pipes commands into `./run --console`
# runs as written, each on a fresh sandbox (a first launch, with its guide), against
# the simulator process on ports of its own. `./run` is here the application under test
# with what ./run gives it once built and with the simulator up: the settings pointing
# at the simulator. An example works when the console ends well, answers no command
# with an error, and writes the shots it names.
#   readme.sh BUS BUS_SIM RESOURCES README PNGPROBE
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3 README=$4 PNGPROBE=$5
. "$(dirname "$0")/common.sh"

# The fenced sh blocks' lines that pipe into the console.
mapfile -t examples < <(awk '/^```/ { inside = ($0 == "```sh"); next } inside && /\| *\.\/run --console/' "$README")
[ "${#examples[@]}" -ge 3 ] || fail "the README has ${#examples[@]} console examples; its examples were not found"

mkdir -p "$work/bin"
printf '#!/usr/bin/env bash\nexec "%s" "$@"\n' "$BUS" >"$work/bin/run"
chmod +x "$work/bin/run"
export BUS_START_TIME=$service_time
sim_control /_sim/time "{\"now\": $service_time}"

n=0
for example in "${examples[@]}"; do
  n=$((n + 1))
  # A fresh sandbox and a folder of its own, where ./run is the stand-in.
  rm -rf "$BUS_SANDBOX" "$work/cwd"
  mkdir -p "$work/cwd"
  cp "$work/bin/run" "$work/cwd/run"
  log=$work/example$n.log
  (cd "$work/cwd" && timeout 300 bash -c "$example") >"$log" 2>&1 || fail "example $n ended badly: $example"
  grep -q '^error' "$log" && fail "example $n answered with an error: $example"
  grep -q '^Window' "$log" || [[ $example != *screen* ]] || fail "example $n printed no screen: $example"
  for shot in $(grep -o 'shot [^\\ ]*\.png' <<<"$example" | cut -d' ' -f2); do
    "$PNGPROBE" "$work/cwd/$shot" 0,0 639,1135 >/dev/null || fail "example $n wrote no PNG $shot: $example"
  done
  echo "example $n works: $example"
done
