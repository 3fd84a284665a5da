#!/usr/bin/env bash
# End to end: the car service in the console against the simulator process. A member
# the simulator knows opens the car home, sees the cars on the map and in the list,
# logs in with the phone number typed key by key, and opens a car.
#   cars.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
. "$(dirname "$0")/common.sh"

phone=13800138000
sim_control /_sim/car/member "{\"phone\": \"$phone\", \"password\": \"123456\", \"license_status\": 0, \"trips\": 2}"

# The simulator's first car, in the box and free.
plate=粤BV1021
(cd "$work" && printf '%s\n' 'car' 'wait 1' 'screen' 'location 22.52 113.90' 'wait 1' 'map' 'shot map.png' \
  'tap 列表' 'wait 1' 'screen' 'shot list.png' \
  'tap vyx_nav_user.png' 'wait 1' 'tap @loginTextField' "keys $phone" 'tap @passwordTextField' 'type 123456' \
  'screen' 'tap @loginButton' 'screen' 'wait 1' 'screen' "tap $plate" 'wait 1' 'screen' 'shot car.png' 'quit' |
  "$BUS" --console > "$work/out.log")

screens() { awk -v n="$1" '/^Window/{k++} k==n' "$work/out.log"; }
grep -q -- '"Vyx车"' <<<"$(screens 1)" || fail "the car home did not open"
grep -q -- '"定位中..."' <<<"$(screens 1)" || fail "the car home does not say it is locating"
cars=$(grep -c '^annotation "粤BV' "$work/out.log" || true)
[ "$cars" -ge 3 ] || fail "the map shows $cars cars, not the box's"
grep -q '^user ' "$work/out.log" || fail "the map does not show the rider"
grep -q -- "\"$plate\"" <<<"$(screens 2)" || fail "the list does not show $plate"
grep -Eq -- '"[0-9.]+(米|公里)"' <<<"$(screens 2)" || fail "the list shows no distance"
grep -q -- '"138 0013 8000"' <<<"$(screens 3)" || fail "the phone number is not shown in groups"
grep -q -- '"登录成功"' <<<"$(screens 4)" || fail "the login did not succeed"
grep -q -- '"注册新用户"' <<<"$(screens 5)" && fail "the login did not close"
grep -q 'VyxCarService login' "$work/sim.log" || fail "the simulator was not asked to log in"
# The credential is in the secret store, not in the settings.
scrambled='&%$#\"!'
grep -qF -- "$scrambled" "$BUS_SANDBOX/Library/Preferences/defaults.json" && fail "the settings hold the credential"
grep -qF -- "$scrambled" "$BUS_SANDBOX/Library/SecretStore.json" || fail "the secret store lacks the credential"
# The car's detail, once it is part of the application; until then the tap opens nothing.
if [ -f "$RESOURCES/layouts/VyxCarDetailViewController.json" ]; then
  grep -q -- '"查看车辆信息"' <<<"$(screens 6)" || fail "the car's detail did not open"
else
  grep -q -- '"Vyx车"' <<<"$(screens 6)" || fail "the car home is gone after tapping a car"
fi
for png in map list car; do [ -s "$work/$png.png" ] || fail "shot $png.png was not written"; done
echo "1 passed, 0 failed"
