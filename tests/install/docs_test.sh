#!/usr/bin/env bash
# The man page formats without a warning, and every setting the program
# reads is described in the README, the man page and --help.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

dir=$(mktemp -d /tmp/nutrimix-docs.XXXXXX)
trap 'rm -rf "$dir"' EXIT

page=$NUTRIMIX_MAN_PAGE
if command -v mandoc >/dev/null; then
  mandoc -Tlint -Wwarning "$page" >"$dir/lint" 2>&1 || true
else
  MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$dir/page" 2>"$dir/lint"
fi
[ ! -s "$dir/lint" ] || fail "man page warnings: $(cat "$dir/lint")"

# The settings are the names the code asks the environment for.
src=$NUTRIMIX_SOURCE
grep -rhoE --include='*.cpp' --include='*.h' --exclude='*_test.cpp' \
  '"(NUTRIMIX_[A-Z_]+|NO_COLOR|XDG_[A-Z_]+)"' "$src"/app "$src"/platform "$src"/screens "$src"/errors \
  "$src"/food "$src"/analysis "$src"/graphs "$src"/pantry | tr -d '"' | sort -u >"$dir/settings"
grep -qx NUTRIMIX_HOME "$dir/settings" || fail "the settings were not found in the code: $(cat "$dir/settings")"
"$NUTRIMIX_BIN" --help >"$dir/help"
while read -r name; do
  grep -qF "| \`$name\` |" "$src/README.md" || fail "$name is not in the README's settings table"
  grep -A1 -xF '.TP' "$page" | grep -qxF ".B $name" || fail "$name has no entry in the man page"
  grep -qE "^  $name +[^ ]" "$dir/help" || fail "$name is not in the settings of --help"
done <"$dir/settings"
