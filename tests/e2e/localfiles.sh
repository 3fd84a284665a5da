#!/usr/bin/env bash
# End to end: launches on hostile local files. A pipe or a link to /dev/zero in place of
# the settings file or the secret store, and a saved upload queue of 30,000 records whose
# files are gone, each still give the first screen and a clean end: status 0 and, in
# the sanitizer build, no report. A launch that hangs is ended by the guard below, which
# is a bound on a hang, not on speed.
#   localfiles.sh BUS BUS_SIM RESOURCES
set -euo pipefail
BUS=$1 SIM=$2 RESOURCES=$3
. "$(dirname "$0")/common.sh"

hang_guard=${LOCALFILES_GUARD:-120}
# A member an earlier version stored with the credential in the record: the first use
# moves it into the secret store, which reads the store's file.
member() {
  printf '%s' '{"kUserLocal": {"user_id": "57", "user_name": "13800138000", "phone_num": "13800138000", "password": "abcdef"}}' \
    > "$BUS_SANDBOX/Library/Preferences/defaults.json"
}
for case in pipe-settings pipe-secrets zero-settings zero-secrets queue; do
  export BUS_SANDBOX=$work/sandbox-$case
  mkdir -p "$BUS_SANDBOX/Library/Preferences" "$BUS_SANDBOX/Documents/photos"
  case $case in
    pipe-settings) mkfifo "$BUS_SANDBOX/Library/Preferences/defaults.json" ;;
    pipe-secrets) mkfifo "$BUS_SANDBOX/Library/SecretStore.json"; member ;;
    zero-settings) ln -s /dev/zero "$BUS_SANDBOX/Library/Preferences/defaults.json" ;;
    zero-secrets) ln -s /dev/zero "$BUS_SANDBOX/Library/SecretStore.json"; member ;;
    queue)
      {
        printf '{"PMImageLocal": ['
        for i in $(seq 30000); do
          [ "$i" -gt 1 ] && printf ','
          printf '{"offset":"0","size":"10000","path":"%s/Documents/photos/IMG-%d.jpg","md5":"%032d"}' \
            "$BUS_SANDBOX" "$i" 0
        done
        printf ']}'
      } > "$BUS_SANDBOX/Library/Preferences/defaults.json"
      ;;
  esac
  status=0
  # The car home reads the secret store; the report entry is the uploader's.
  printf '%s\n' 'screen' 'car' 'wait 1' 'screen' 'quit' |
    timeout "$hang_guard" "$BUS" --console >"$work/$case.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || grep -Eq 'Sanitizer|runtime error' "$work/$case.log"; then
    tail -40 "$work/$case.log"
    fail "$case: the launch ended with status $status"
  fi
  grep -q '^Window ' "$work/$case.log" || fail "$case: no first screen"
done
echo "every hostile local file gave a first screen and a clean end"
