#!/usr/bin/env bash
# The Pantry's editor in tmux at 80 x 25 on generated files of 1, 10 and
# 100 MiB (lines of about 60 characters): time from choosing the file to
# the painted screen, Ctrl-End and back, Esc to the file list, and the
# peak memory; vim (and nano, when installed) opening the same files beside
# it. Times are read by polling the pane every millisecond or so, so they
# carry that much slack.
#   bench/pantry_tmux.sh build-release/nutrimix
set -euo pipefail
bin=$(realpath "${1:-build-release/nutrimix}")
data=$(realpath "$(dirname "$0")/../data")
work=$(mktemp -d /tmp/nutrimix-bench.XXXXXX)
sock="nutrimix-bench-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

now_ms() { date +%s%3N; }
screen() { tmux -L "$sock" capture-pane -p; }
wait_for() { # wait_for TEXT: milliseconds until the pane shows it
  local t0 text=$1
  t0=$(now_ms)
  until screen | grep -qF -- "$text"; do :; done
  echo $(($(now_ms) - t0))
}
start() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  sleep 0.2
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 -e TERM=xterm-256color -e LANG=C.UTF-8 \
    "cd $work && $*; sleep 600"
  tmux -L "$sock" set -g escape-time 0
}
peak_kib() { grep VmHWM "/proc/$1/status" | awk '{print $2}'; }
child() { pgrep -P "$(tmux -L "$sock" display-message -p '#{pane_pid}')" | head -1; }

cp "$data"/* "$work/"
for mib in 1 10 100; do
  python3 - "$work/big$mib" "$mib" <<'EOF'
import random, sys
random.seed(7)
words = "beans rice tofu milk cheese wheat corn egg tuna spinach".split()
size = int(sys.argv[2]) << 20
out = ["20   \r\n"]
n = 7
while n < size:
    line = ""
    while len(line) < 58:
        line += random.choice(words) + " "
    line += "\r\n"
    out.append(line)
    n += len(line)
open(sys.argv[1], "w", newline="").write("".join(out))
EOF
done
sync  # an Esc that stores the position must not pay for writing the new files out

printf '%-9s %6s %12s %14s %10s %12s\n' "" "MiB" "open (ms)" "end+back (ms)" "Esc (ms)" "peak (MiB)"
for mib in 1 10 100; do
  start "$bin"
  wait_for "Please enter your choice" >/dev/null
  tmux -L "$sock" send-keys 4
  wait_for " DIRECTORY " >/dev/null
  tmux -L "$sock" send-keys -l "big$mib"
  wait_for "Name: big$mib" >/dev/null
  tmux -L "$sock" send-keys Enter
  open=$(wait_for "F1:Help F2:Goto")
  last=$(tail -c 200 "$work/big$mib" | tr -d '\r' | tail -2 | head -1 | cut -c1-40)
  tmux -L "$sock" send-keys C-End
  t0=$(now_ms)
  until screen | grep -qF -- "$last"; do :; done
  tmux -L "$sock" send-keys C-Home
  until screen | grep -qF "Line 1  Col 1 "; do :; done
  jump=$(($(now_ms) - t0))
  pid=$(child)
  tmux -L "$sock" send-keys Escape
  esc=$(wait_for " DIRECTORY ")
  printf '%-9s %6s %12s %14s %10s %12.1f\n' nutrimix "$mib" "$open" "$jump" "$esc" "$(awk -v k="$(peak_kib "$pid")" 'BEGIN { print k / 1024 }')"
done
for editor in vim nano; do
  command -v $editor >/dev/null || continue
  for mib in 1 10 100; do
    first=$(sed -n 2p "$work/big$mib" | tr -d '\r' | cut -c1-30)
    t0=$(now_ms)
    if [ $editor = vim ]; then start "vim -u NONE -i NONE -n big$mib"; else start "nano big$mib"; fi
    until screen | grep -qF -- "$first"; do :; done
    open=$(($(now_ms) - t0))
    pid=$(child)
    printf '%-9s %6s %12s %14s %10s %12.1f\n' $editor "$mib" "$open" "" "" "$(awk -v k="$(peak_kib "$pid")" 'BEGIN { print k / 1024 }')"
  done
done
