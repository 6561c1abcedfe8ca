#!/usr/bin/env bash
# Looking costs nothing, in tmux at 80 x 25 on generated files:
#  - Esc at once on an unchanged 100 MiB Pantry file whose first line is
#    "20   " (LF and CR LF line ends): the time from Esc to the file list,
#    and the bytes written to files (strace, the terminal left out);
#  - F1 on a 100 MB help file: the time to the first page, and the peak
#    memory of the program.
# Each program given is measured RUNS times (default 5), side by side:
#   bench/safety_tmux.sh build-bench/nutrimix [other/nutrimix ...]
set -euo pipefail
runs=${RUNS:-5}
data=$(realpath "$(dirname "$0")/../data")
work=$(mktemp -d /tmp/nutrimix-safety-bench.XXXXXX)
sock="nutrimix-safety-bench-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

now_ms() { date +%s%3N; }
screen() { tmux -L "$sock" capture-pane -p; }
wait_for() { until screen | grep -qF -- "$1"; do :; done; }
child() { pgrep -P "$(tmux -L "$sock" display-message -p '#{pane_pid}')" | head -1; }
start() { # start DIR COMMAND...
  tmux -L "$sock" kill-server 2>/dev/null || true
  sleep 0.2
  local dir=$1
  shift
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 -e TERM=xterm-256color -e LANG=C.UTF-8 \
    "cd $dir && $*; sleep 600"
  tmux -L "$sock" set -g escape-time 0
}
stats() { # min median max of the numbers on stdin
  sort -n | awk '{v[NR] = $1} END {printf "min %8.1f  median %8.1f  max %8.1f", v[1], v[int((NR + 1) / 2)], v[NR]}'
}
# Bytes a strace log shows written to anything but the terminal.
file_bytes() {
  grep -E '^[0-9]+ +(write|pwrite64)\(' "$1" | grep -v '</dev/pts' | grep -v '<pipe:' |
    awk -F'= ' '{s += $NF} END {print s + 0}'
}

cp "$data"/* "$work/"
line="beans rice tofu milk cheese wheat corn egg tuna spinach.."
# Pristine copies: a program that writes on Esc changes the file for the next run.
{ printf '20   \n'; head -c $((100 << 20)) < <(yes "$line"); } >"$work/biglf.pristine"
{ printf '20   \r\n'; head -c $((100 << 20)) < <(yes "$line" | sed 's/$/\r/'); } >"$work/bigcrlf.pristine"
head -c 100000000 < <(yes "A line of the help file, one of very many of the same length......") >"$work/food.hlp"
sync

for bin in "$@"; do
  bin=$(realpath "$bin")
  echo "== $bin"
  for file in biglf bigcrlf; do
    : >"$work/esc.ms"
    # Timed runs as the user has them; one more under strace for the bytes.
    for ((r = 0; r <= runs; r++)); do
      cp "$work/$file.pristine" "$work/$file"
      sync
      if ((r < runs)); then
        start "$work" "$bin"
      else
        start "$work" strace -f -y -o "$work/trace" -e trace=write,pwrite64 "$bin"
      fi
      wait_for "Please enter your choice"
      tmux -L "$sock" send-keys 4
      wait_for " DIRECTORY "
      tmux -L "$sock" send-keys -l "$file"
      tmux -L "$sock" send-keys Enter
      wait_for "F10:End & Save"
      t0=$(now_ms)
      tmux -L "$sock" send-keys Escape
      wait_for " DIRECTORY "
      ((r < runs)) && echo $(($(now_ms) - t0)) >>"$work/esc.ms"
      tmux -L "$sock" send-keys Escape
      wait_for "Please enter your choice"
      tmux -L "$sock" send-keys 6
      sleep 0.5
    done
    printf '  Esc on %-8s time (ms) %s   bytes written to files %s\n' "$file" "$(stats <"$work/esc.ms")" \
      "$(file_bytes "$work/trace")"
  done
  : >"$work/f1.ms"
  : >"$work/f1.kib"
  for ((r = 0; r < runs; r++)); do
    start "$work" "$bin"
    wait_for "Please enter your choice"
    tmux -L "$sock" send-keys 4
    wait_for " DIRECTORY "
    tmux -L "$sock" send-keys -l info
    tmux -L "$sock" send-keys Enter
    wait_for "F10:End & Save"
    pid=$(child)
    base=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    t0=$(now_ms)
    tmux -L "$sock" send-keys F1
    wait_for "A line of the help file"
    echo $(($(now_ms) - t0)) >>"$work/f1.ms"
    awk -v base="$base" '/VmHWM/ {print ($2 - base) / 1024}' "/proc/$pid/status" >>"$work/f1.kib"
  done
  printf '  F1 on a 100 MB help file: time (ms) %s   peak memory added (MiB) %s\n' "$(stats <"$work/f1.ms")" \
    "$(stats <"$work/f1.kib")"
done
