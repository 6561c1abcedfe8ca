#!/usr/bin/env bash
# The options answer without a terminal and touch no file: each case runs
# with no TERM, standard input from /dev/null, output to files, in an empty
# directory with an empty HOME that must stay empty.
set -euo pipefail

dir=$(mktemp -d /tmp/nutrimix-cli.XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/cwd" "$dir/home"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

usage='usage: nutrimix [r] | --help | --version'

# arguments (split on blanks); status; first line of stdout; first line of stderr
cases=(
  "--version;0;nutrimix $NUTRIMIX_VERSION"
  "--help;0;$usage"
  "r --help;0;$usage"
  "--version --help;0;nutrimix $NUTRIMIX_VERSION"
  "-x;2;;nutrimix: unknown option '-x'"
  "--helpme;2;;nutrimix: unknown option '--helpme'"
  "-;2;;nutrimix: unknown option '-'"
  "r -r;2;;nutrimix: unknown option '-r'"
  "-h --help;2;;nutrimix: unknown option '-h'"
)
for c in "${cases[@]}"; do
  IFS=';' read -r args want_status want_out want_err <<<"$c"
  read -ra argv <<<"$args"
  status=0
  (cd "$dir/cwd" && env -u TERM -u NUTRIMIX_HOME -u XDG_DATA_HOME HOME="$dir/home" \
    "$NUTRIMIX_BIN" "${argv[@]}" </dev/null >"$dir/out" 2>"$dir/err") || status=$?
  [ "$status" = "$want_status" ] || fail "$args: status $status, not $want_status"
  [ "$(head -n1 "$dir/out")" = "$want_out" ] || fail "$args: stdout starts |$(head -n1 "$dir/out")|"
  [ "$(head -n1 "$dir/err")" = "$want_err" ] || fail "$args: stderr starts |$(head -n1 "$dir/err")|"
  if [ "$want_status" = 2 ]; then
    [ "$(sed -n 2p "$dir/err")" = "$usage" ] || fail "$args: no usage line after the refusal"
    [ "$(wc -l <"$dir/err")" = 2 ] || fail "$args: more than the refusal and the usage line"
  fi
  [ -z "$(ls -A "$dir/cwd")$(ls -A "$dir/home")" ] || fail "$args: files were made: $(ls -AR "$dir")"
done

# The version line is all of it.
"$NUTRIMIX_BIN" --version >"$dir/out"
[ "$(wc -l <"$dir/out")" = 1 ] || fail "--version printed more than one line"

# A full disk is not a success.
if [ -w /dev/full ]; then
  status=0
  "$NUTRIMIX_BIN" --help >/dev/full 2>/dev/null || status=$?
  [ "$status" = 1 ] || fail "--help to a full disk gave status $status"
fi

# Any other tail still runs the program: without a terminal it says so and
# ends with 1 (after the Pantry directory, which this set-up one needs not).
cp -p "$NUTRIMIX_SOURCE"/data/. "$dir/cwd/" -r
for args in "r" "x" "r x" "rr"; do
  read -ra argv <<<"$args"
  status=0
  (cd "$dir/cwd" && env -u TERM "$NUTRIMIX_BIN" "${argv[@]}" </dev/null >"$dir/out" 2>"$dir/err") || status=$?
  [ "$status" = 1 ] || fail "$args: status $status, not 1"
  grep -q "TERM" "$dir/err" || fail "$args: not refused for want of a terminal: $(cat "$dir/err")"
done
