#!/usr/bin/env bash
# End to end: the application ends while its workers are busy. Opening the
# station-to-station form loads its suggestions from the settings store on a worker;
# quitting at once ends the process while that worker may still read the store,
# which exit destroys. Each run must end cleanly: status 0 and, in the sanitizer
# build, no report. EXIT_RUNS sets how many runs (5 unless set).
#   exit.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
. "$(dirname "$0")/common.sh"

export BUS_START_TIME=$service_time
sim_control /_sim/time "{\"now\": $service_time}"
# A history of stations for the form to suggest, so its worker has something to read.
session=('tap 站点' 'tap @searchBar' 'type 华强' 'tap 华强站' 'wait 1' 'tap 设为起点' 'quit')
# That the form is reached is shown once, on a session that looks before it quits.
printf '%s\n' "${session[@]:0:6}" 'wait 1' 'screen' 'quit' | "$BUS" --console >"$work/look.log" 2>&1 ||
  fail "the session that looks did not end cleanly"
grep -q '"站站查询"' "$work/look.log" || fail "the station-to-station form was not reached"

runs=${EXIT_RUNS:-5}
for run in $(seq "$runs"); do
  status=0
  printf '%s\n' "${session[@]}" | "$BUS" --console >"$work/run.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || grep -Eq 'Sanitizer|runtime error' "$work/run.log"; then
    tail -40 "$work/run.log"
    fail "run $run of $runs ended with status $status"
  fi
done
echo "$runs runs ended cleanly"
