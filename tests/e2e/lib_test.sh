#!/usr/bin/env bash
# The end-to-end library itself: however a script ends (done, failed,
# terminated, over its time limit while waiting in any way), its tmux server,
# the processes of its panes, its watchdog, what it handed to e2e_on_exit and
# its socket are gone after it.
source "$(dirname "$0")/lib.sh"

lib=$(realpath "$(dirname "$0")/lib.sh")
work=$E2E_DIR/lib-test
mkdir -p "$work"

# Every process a script starts inherits the mark; /proc shows who has it.
marked() { grep -lzsx "E2E_LIB_MARK=$1" /proc/[0-9]*/environ | cut -d/ -f3 || true; }

# What each script does first: a pane that waits, and a note of what runs.
cat >"$work/prologue.sh" <<'EOF'
source "$LIB"
e2e_start "$E2E_DIR" bash -c "$PANE"
e2e_wait_for ready
{
  echo "$E2E_DIR"
  tmux -L "$E2E_SOCKET" display-message -p '#{socket_path}'
  for pid in $(grep -lzsx "E2E_LIB_MARK=$E2E_LIB_MARK" /proc/[0-9]*/environ | cut -d/ -f3); do
    cat "/proc/$pid/comm" 2>/dev/null || true
  done
} >"$REPORT"
EOF

waits='echo ready; exec sleep 300'
deaf='trap "" HUP; echo ready; exec sleep 300' # a program that ignores the hangup
# name | time limit | pane | rest of the script | status | text on stderr
cases=(
  "done|60|$waits|exit 0|0|"
  "failed|60|$waits|fail 'on purpose'|1|FAIL: on purpose"
  "terminated|60|$waits|kill -s TERM \$\$; sleep 5|143|"
  "pane ignores the hangup|60|$deaf|exit 0|0|"
  "a process of its own outside tmux|60|$waits|sleep 300 &
own=\$!
stop_own() { kill \"\$own\"; }
e2e_on_exit stop_own
exit 0|0|"
  "restarted|60|$waits|old=\$(tmux -L \"\$E2E_SOCKET\" display-message -p '#{pid}')
e2e_restart \"\$E2E_DIR\" bash -c \"\$PANE\"
e2e_wait_for ready
e2e_alive \"\$old\" && fail 'old server still there'
exit 0|0|"
  "over time in a wait for the screen|5|$waits|e2e_wait_for 'never shown' 60|124|over the time limit of 5 s"
  "over time inside \$(...)|5|$waits|status=\$(e2e_wait_exit 60)|124|over the time limit of 5 s"
  "over time in a loop of its own|5|$waits|while :; do sleep 0.2; done|124|over the time limit of 5 s"
)

n=0
for c in "${cases[@]}"; do
  IFS='|' read -r -d '' name limit pane rest want_status want_text <<<"$c" || true
  want_text=${want_text%$'\n'}
  n=$((n + 1))
  script=$work/case$n.sh
  { cat "$work/prologue.sh"; printf '%s\n' "$rest"; } >"$script"
  mark="$$-$n-$RANDOM"
  report=$work/report$n
  start=$SECONDS
  status=0
  env E2E_LIB_MARK="$mark" E2E_LIMIT=$limit LIB="$lib" PANE="$pane" REPORT="$report" \
    bash "$script" 2>"$work/stderr$n" || status=$?
  took=$((SECONDS - start))

  [ -s "$report" ] || fail "$name: the script never got its pane going: $(cat "$work/stderr$n")"
  run_dir=$(sed -n 1p "$report")
  socket=$(sed -n 2p "$report")
  # While it ran, the mark reached the server and the pane.
  grep -qx "tmux: server" "$report" || fail "$name: no marked server seen: $(cat "$report")"
  grep -qx "sleep" "$report" || fail "$name: no marked sleep seen: $(cat "$report")"

  [ "$status" = "$want_status" ] || fail "$name: status $status, not $want_status: $(cat "$work/stderr$n")"
  [ -z "$want_text" ] || grep -qF -- "$want_text" "$work/stderr$n" || fail "$name: no '$want_text' in: $(cat "$work/stderr$n")"
  ((took < 20)) || fail "$name: took $took s"
  left=$(marked "$mark")
  [ -z "$left" ] || fail "$name: left running: $(ps -o pid=,comm= -p "$(echo $left | tr ' ' ,)")"
  [ ! -e "$socket" ] || fail "$name: socket $socket left"
  [ ! -e "$run_dir" ] || fail "$name: directory $run_dir left"
done

echo "e2e library: ok"
