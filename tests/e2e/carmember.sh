#!/usr/bin/env bash
# End to end: a new member of the car service in the console against the simulator
# process. The rider registers with a phone number typed key by key and the captcha the
# simulator sent (read from its control path, as the SMS would be read), sets a
# password, photographs the licence, reserves a car from the last step, finds the
# reservation in the drive records, opens the settings with the licence and logs out,
# which leaves no credential in the secret store.
#   carmember.sh BUS BUS_SIM RESOURCES PHOTOMAKER
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3 PHOTOMAKER=$4
. "$(dirname "$0")/common.sh"

phone=13912345678
"$PHOTOMAKER" "$work/licence.png" 1600 1200 3 || fail "photomaker"

start_console member
say 'car' 'wait 1' 'location 22.52 113.90' 'wait 1' 'tap vyx_nav_user.png' 'wait 1' 'tap 注册新用户' 'wait 1' \
    'tap @phoneTextField' "keys $phone" 'tap @verifyButton' 'wait 0'
look 1
shows 1 '"重新获取验证码\(60\)"' || fail "the countdown did not start"
shows 1 '"139 1234 5678"' || fail "the phone number is not shown in groups"
captcha=$(sim_get "/_sim/car/captcha?phone=$phone" | sed -n 's/.*"captcha": *"\([0-9]*\)".*/\1/p')
[ -n "$captcha" ] || fail "the simulator sent no captcha"

# The overlay fades before the rider types on.
say 'wait 1' 'tap @verifyTextField' "keys $captcha" 'wait 0'
look 2
shows 2 "\"${captcha:0:3} ${captcha:3:3}\"" || fail "the captcha is not shown in two groups"
say 'tap 下一步' 'wait 1' 'tap @passwordTextField' 'type 123456' 'tap @nextButton' 'wait 1'
look 3
shows 3 '"跳过"' || fail "step 3 did not open after registering"
say 'tap 拍摄驾驶证' 'wait 1' "camera $work/licence.png" 'wait 2'
look 4
shows 4 '"注册成功"' || fail "step 4 did not open after the licence upload"
say 'tap 预约' 'wait 1'
look 5
shows 5 '"查看车辆信息"' || fail "reserve on the last step did not open a car"
say 'tap 预约' 'wait 1'
look 6
shows 6 '"预约成功"' || fail "the reservation did not succeed"
say 'alert 我知道了' 'tap nav_back.png' 'wait 1' 'tap vyx_nav_user.png' 'wait 1'
look 7
shows 7 '"我的Vyx车"' || fail "the drive records did not open"
shows 7 '"预约号' || fail "the records do not show the reservation"
say "shot $work/records.png" 'tap vyx_detail_setting.png' 'wait 1'
look 8
shows 8 '"设置"' || fail "the settings did not open"
shows 8 "\"$phone\"" || fail "the settings do not show the phone number"
shows 8 '"(审核中|通过|未通过)"' || fail "the settings do not show the licence's state"
say "shot $work/settings.png" 'tap 退出登录' 'wait 1'
look 9
shows 9 '"Vyx车"' || fail "logout did not return to the car home"
end_console

grep -q 'VyxCarService registerVyxUser' "$work/sim.log" || fail "the simulator was not asked to register"
grep -q 'VyxCarService uploadDriverLicenseImg' "$work/sim.log" || fail "the licence was not uploaded"
grep -q 'VyxCarService reserveVyxCar' "$work/sim.log" || fail "the car was not reserved"
grep -q 'GET /upload/license' "$work/sim.log" && fail "the licence image was fetched although the upload cached it"
grep -q 'kUserLocal' "$BUS_SANDBOX/Library/Preferences/defaults.json" && fail "the member is still stored after logout"
# The credential went with the member, from the secret store and from any copy of it.
secrets="$BUS_SANDBOX/Library/SecretStore.json"
[ -f "$secrets" ] || fail "the secret store was never written"
grep -q 'VyxCarService' "$secrets" && fail "the secret store still holds the credential after logout: $(cat "$secrets")"
ls "$BUS_SANDBOX/Library" | grep -q '^SecretStore\.json\.tmp-' && fail "a temporary copy of the secret store is left"
# No cached picture (the licence among them) is readable by anyone but the owner.
if [ -d "$BUS_SANDBOX/Library/Caches/images" ]; then
  shared=$(find "$BUS_SANDBOX/Library/Caches/images" -type f -perm /044)
  [ -z "$shared" ] || fail "cached pictures readable by others: $shared"
fi
reservations=$(sim_get /_sim/car/reservations)
grep -q '"reserve_id"' <<<"$reservations" || fail "the simulator holds no reservation: $reservations"
for png in records settings; do [ -s "$work/$png.png" ] || fail "shot $png.png was not written"; done
echo "1 passed, 0 failed"
