#!/usr/bin/env bash
# The report program as a shell sees it: a reader that stops early, a full
# disk, bad input, and the manual page (clean under man's warnings, and
# naming every option --help names).
set -euo pipefail
bin=${NUTRIMIX_REPORT:?}
man_page=${NUTRIMIX_REPORT_MAN:?}
dir=$(mktemp -d /tmp/nutrimix-report-cli.XXXXXX)
trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A closed pipe: quiet, status 0. The json of all 2,600 sets is far more
# than a pipe holds, so the program is still writing when head leaves.
set +e
"$bin" best --size 3 --format json 2>"$dir/err" | head -n 1 >"$dir/out"
status=${PIPESTATUS[0]}
set -e
[ "$status" = 0 ] || fail "closed pipe: status $status"
[ ! -s "$dir/err" ] || fail "closed pipe: message $(cat "$dir/err")"
[ "$(cat "$dir/out")" = '{"combinations": [' ] || fail "closed pipe: first line $(cat "$dir/out")"

# A full disk: status 1 and the reason.
if [ -w /dev/full ]; then
  set +e
  "$bin" list m >/dev/full 2>"$dir/err"
  status=$?
  set -e
  [ "$status" = 1 ] || fail "full disk: status $status"
  grep -qx 'nutrimix-report: cannot write the output: No space left on device' "$dir/err" ||
    fail "full disk: message $(cat "$dir/err")"
fi

# Bad input: status 2, a message, nothing on standard output.
set +e
"$bin" combine rye cod >"$dir/out" 2>"$dir/err"
status=$?
set -e
[ "$status" = 2 ] || fail "unknown food: status $status"
[ ! -s "$dir/out" ] || fail "unknown food: wrote $(cat "$dir/out")"
grep -q '^nutrimix-report: unknown food "cod"; nearest: cot (cottage cheese)' "$dir/err" ||
  fail "unknown food: message $(cat "$dir/err")"

# The manual page, linted as the program's own is.
if command -v mandoc >/dev/null; then
  warnings=$(mandoc -Tlint -Wwarning "$man_page" 2>&1 || true)
else
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$man_page" 2>&1 >/dev/null)
fi
[ -z "$warnings" ] || fail "man page warnings: $warnings"
for command in "" combine list explain best; do
  # shellcheck disable=SC2086
  "$bin" $command --help >"$dir/help" || fail "$command --help: status $?"
  for option in $(grep -oE -- '--[a-z]+' "$dir/help" | sort -u); do
    grep -qF -- "${option//-/\\-}" "$man_page" || fail "the man page does not name $option"
  done
done
echo ok
