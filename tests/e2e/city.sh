#!/usr/bin/env bash
# End to end: a rider's first launch on an empty sandbox, against the simulator
# process. The lines tab covers itself while it finds the city from the position and
# shows its picture guide over the window; the rider swipes to the guide's last page
# and closes it. Located in Guangzhou, the tab serves Guangzhou without the car button;
# choosing the default city from the picker brings the button back, another city takes
# it away again, and the more tab's entries follow. A second launch shows neither the
# guide nor a lookup. A first launch where no position ever comes gives the lookup up
# at the locator's bound, and the lines tab takes taps again; one given a position on
# the command line finds its city from it.
#   city.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
. "$(dirname "$0")/common.sh"

# The car-service button at the right of the navigation bar.
car_button='Button \(282, 31, 32, 22\)'
rm -rf "$BUS_SANDBOX" && mkdir -p "$BUS_SANDBOX"
start_console city
say 'wait 0.5'
look 1
shows 1 'PagingScrollView \(0, 0, 320, 568\)' || fail "the first launch shows no guide over the window"
grep -q 'getcity' "$work/sim.log" && fail "the city was looked up before there was a position"

say 'location 23.1291 113.2644' 'wait 0.5' 'scroll 320 0' 'scroll 320 0' 'scroll 320 0' 'tap 开始使用' 'wait 1.5'
look 2
grep -q 'GET /v1/bus/getcity ' "$work/sim.log" || fail "the city was not looked up"
shows 2 'PagingScrollView' && fail "the guide is still up after it was closed"
shows 2 'Label .*"广州"' || fail "the city label does not show 广州"
shows 2 "$car_button" && fail "the car button shows outside the default city"
grep -q '"isVyxFirst": *false' "$BUS_SANDBOX/Library/Preferences/defaults.json" || fail "the closed guide was not saved"

say 'tap @cityButton' 'pick 深圳' 'wait 1'
look 3
shows 3 'Label .*"深圳"' || fail "the city label does not show 深圳 after choosing it"
shows 3 "$car_button" || fail "the car button does not come back in the default city"
# The more tab's entries follow the city: the report platform in the default city only.
say 'tap 更多' 'wait 1'
look 4
shows 4 '"公交报警平台"' || fail "the more tab has no report platform in the default city"
say 'tap 线路' 'wait 1' 'tap @cityButton' 'pick 北京' 'wait 1'
look 5
shows 5 'Label .*"北京"' || fail "the city label does not show 北京 after choosing it"
shows 5 "$car_button" && fail "the car button stays after leaving the default city"
say 'tap 更多' 'wait 1'
look 6
shows 6 '"公交报警平台"' && fail "the more tab kept the report platform in another city"
end_console
grep -c 'get_all_lines' "$work/sim.log" | grep -qx 4 || fail "each city's lines were not fetched once: $(grep -c get_all_lines "$work/sim.log")"

# A second launch: the chosen city, no guide, no lookup.
lookups=$(grep -c 'getcity' "$work/sim.log")
printf 'wait 0.5\nscreen\nquit\n' | "$BUS" --console > "$work/second.log"
grep -q 'PagingScrollView' "$work/second.log" && fail "the guide came back at the second launch"
grep -q 'Label .*"北京"' "$work/second.log" || fail "the second launch forgot the city"
[ "$(grep -c 'getcity' "$work/sim.log")" = "$lookups" ] || fail "a stored city was looked up again"

rm -rf "$BUS_SANDBOX" && mkdir -p "$BUS_SANDBOX"
guide_away=('scroll 320 0' 'scroll 320 0' 'scroll 320 0' 'tap 开始使用' 'wait 1')
printf '%s\n' "${guide_away[@]}" 'tap 查看全部实时公交线路' 'wait 12' 'tap 查看全部实时公交线路' 'wait 1' 'screen' 'quit' |
  "$BUS" --console > "$work/nowhere.log"
[ "$(grep -c 'goes to ProgressHUD' "$work/nowhere.log")" = 1 ] || fail "the lookup's overlay did not cover the tab, or stayed past the bound"
grep -q '"实时公交列表"' "$work/nowhere.log" || fail "the lines tab took no tap after the locator gave up"

rm -rf "$BUS_SANDBOX" && mkdir -p "$BUS_SANDBOX"
printf '%s\n' "${guide_away[@]}" 'screen' 'quit' | "$BUS" --console --location 23.1291,113.2644 > "$work/given.log"
grep -q 'Label .*"广州"' "$work/given.log" || fail "the position given on the command line did not find its city"
echo ok
