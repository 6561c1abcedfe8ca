#!/usr/bin/env bash
# Start-up on a pseudo-terminal that never answers (a serial line, script,
# many terminals): the time from exec to the painted main menu, against
# the program with NUTRIMIX_PIXELS=0 and against a minimal ncurses program
# that paints one line, in interleaved runs. Prints min/median/max in ms.
#   bench/startup_pty.sh [RUNS] [PROGRAM [OTHER_PROGRAM...]]
# RUNS defaults to 200, PROGRAM to build-release/nutrimix (built when
# missing); each OTHER_PROGRAM (an older build, say) is timed beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-200}
shift || true
if [ $# -eq 0 ]; then
  if [ ! -x "$here/../build-release/nutrimix" ]; then
    cmake -S "$here/.." -B "$here/../build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    ninja -C "$here/../build-release" nutrimix >/dev/null
  fi
  set -- "$here/../build-release/nutrimix"
fi
programs=()
for p in "$@"; do programs+=("$(realpath "$p")"); done
work=$(mktemp -d /tmp/nutrimix-startup.XXXXXX)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/pty_time" "$here/startup/pty_time.c" -lutil
# shellcheck disable=SC2046
cc -O2 -o "$work/minimal" "$here/startup/minimal_curses.c" $(pkg-config --cflags --libs ncursesw)
mkdir -p "$work/run"
cp -pr "$here/../data/." "$work/run/"
cd "$work/run"
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX STY NUTRIMIX_PIXELS
marker="Please enter your choice 1 through 6:"

names=() cmds=()
add() { names+=("$1"); shift; cmds+=("$(printf '%q ' "$@")"); }
add "nutrimix" "${programs[0]}"
add "nutrimix, NUTRIMIX_PIXELS=0" NUTRIMIX_PIXELS=0 "${programs[0]}"
add "minimal ncurses program" "$work/minimal"
for other in "${programs[@]:1}"; do add "$other" "$other"; done

for ((r = 0; r < runs; r++)); do
  for i in "${!cmds[@]}"; do
    eval "\"$work/pty_time\" \"\$marker\" 6 ${cmds[$i]}" >>"$work/times.$i" ||
      { echo "no menu from: ${names[$i]}" >&2; exit 1; }
  done
  ((r % 50 == 49)) && echo "  $((r + 1)) of $runs rounds" >&2
done

stats() { # min median max in ms of the microsecond figures in file $1
  sort -n "$1" | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%8.2f %8.2f %8.2f", v[1] / 1000, m / 1000, v[NR] / 1000 }'
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
base=$(median "$work/times.2")
printf '%-34s %8s %8s %8s %10s %7s\n' "exec to painted menu ($runs runs)" min median max "vs minimal" ratio
for i in "${!cmds[@]}"; do
  m=$(median "$work/times.$i")
  printf '%-34s %s %+9.2f %7.2f\n' "${names[$i]}" "$(stats "$work/times.$i")" \
    "$(awk -v a="$m" -v b="$base" 'BEGIN { print (a - b) / 1000 }')" \
    "$(awk -v a="$m" -v b="$base" 'BEGIN { print a / b }')"
done
