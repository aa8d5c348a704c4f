#!/usr/bin/env bash
# Runs the named tests of a test program that need an ordinary user's
# permissions (a file the user may not read, a folder the user may not
# write), which skip themselves as root, as the user "nobody" when started
# as root, as CI is. Fails unless every named test ran and passed. Started
# as an ordinary user it skips (77): the plain run has run them.
#   run_unprivileged.sh TEST_PROGRAM TEST_NAME:TEST_NAME:...
set -euo pipefail
program=$1 names=$2
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the plain run ran these tests"
  exit 77
fi
user=nobody group=nogroup
as_user() { setpriv --reuid="$user" --regid="$group" --clear-groups "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/tmp" "$work/home" "$work/runtime"
chown "$user:$group" "$work/tmp" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"

# A build folder the user cannot reach (a clone in root's own folder) is
# not one the test needs: a copy of the program does, and so does one of
# the leak checker's suppressions.
if ! as_user test -x "$program"; then
  cp "$program" "$work/program"
  program="$work/program"
fi
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]*) ]] && ! as_user test -r "${BASH_REMATCH[1]}"; then
  cp "${BASH_REMATCH[1]}" "$work/lsan.supp" && chmod 644 "$work/lsan.supp"
  LSAN_OPTIONS=${LSAN_OPTIONS/"${BASH_REMATCH[1]}"/$work/lsan.supp}
fi

status=0
as_user env HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" \
  "$program" --gtest_filter="$names" >"$work/out" 2>&1 || status=$?
cat "$work/out"
[ "$status" -eq 0 ] || exit "$status"
wanted=$(tr ':' '\n' <<<"$names" | wc -l)
passed=$(grep -c '^\[       OK \]' "$work/out" || true)
if grep -q '^\[  SKIPPED \]' "$work/out" || [ "$passed" -ne "$wanted" ]; then
  echo "FAIL: $passed of $wanted tests ran and passed as $user" >&2
  exit 1
fi
