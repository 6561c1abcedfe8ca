# Shared helpers of the end-to-end tests: a private tmux server at 80 x 25
# runs the built program; keys go in with send-keys, the screen comes back
# with capture-pane. Source this file; call e2e_start (or e2e_restart) first.
#
# The script ends within E2E_LIMIT seconds (set below ctest's timeout, which
# kills without notice) and, however it ends, takes its tmux server, the
# processes in its panes and the server's socket with it.
set -euo pipefail

E2E_LIMIT=${E2E_LIMIT:-90}
E2E_DIR=$(mktemp -d /tmp/nutrimix-e2e.XXXXXX)
E2E_SOCKET=nutrimix-e2e
# The socket lives in E2E_DIR, so it goes when the directory does.
export TMUX_TMPDIR=$E2E_DIR
unset TMUX

# e2e_alive PID: the process is there and not a zombie (those wait only on
# their reaper).
e2e_alive() { ps -o stat= -p "$1" | grep -qv '^Z'; }

# e2e_stop: ends the server and waits for what ran in its panes to end;
# what ignores the hangup is killed.
e2e_stop() {
  local server panes sid pid i left
  server=$(tmux -L "$E2E_SOCKET" display-message -p '#{pid}' 2>/dev/null) || server=
  panes=$(tmux -L "$E2E_SOCKET" list-panes -a -F '#{pane_pid}' 2>/dev/null) || panes=
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  for ((i = 0; i < 20; i++)); do
    left=
    [ -n "$server" ] && e2e_alive "$server" && left=1
    for sid in $panes; do pgrep -s "$sid" -r R,S,D,T,t >/dev/null && left=1; done
    [ -z "$left" ] && break
    sleep 0.05
  done
  if [ -n "$left" ]; then
    for sid in $panes; do
      for pid in $(pgrep -s "$sid" || true); do kill -s KILL "$pid" 2>/dev/null || true; done
    done
  fi
  rm -f "$TMUX_TMPDIR/tmux-$(id -u)/$E2E_SOCKET"
}

# e2e_on_exit COMMAND: also run at the end, for what a script starts
# outside tmux.
E2E_ON_EXIT=()
e2e_on_exit() { E2E_ON_EXIT+=("$1"); }

e2e_cleanup() {
  local status=$? pid hook
  trap - EXIT
  if [ -n "${E2E_WATCHDOG:-}" ]; then
    for pid in $(pgrep -P "$E2E_WATCHDOG" || true) "$E2E_WATCHDOG"; do kill -s TERM "$pid" 2>/dev/null || true; done
  fi
  for hook in "${E2E_ON_EXIT[@]}"; do "$hook" || true; done
  e2e_stop
  rm -rf "$E2E_DIR"
  exit "$status"
}

# Past the limit the watchdog marks the run and stops the script; the
# script's own children are ended too, or a long wait inside $(...) would
# hold back the trap.
e2e_over_time() {
  echo "FAIL: over the time limit of $E2E_LIMIT s" >&2
  echo "--- screen ---" >&2
  e2e_screen >&2 || true
  exit 124
}
trap e2e_cleanup EXIT
trap '[ -f "$E2E_DIR/over-time" ] && e2e_over_time; exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
(
  me=$BASHPID
  sleep "$E2E_LIMIT" || exit 0
  # Only while the script is still there (and so still our parent).
  [ "$(ps -o ppid= -p "$me" | tr -d ' ')" = $$ ] || exit 0
  touch "$E2E_DIR/over-time"
  kill -s TERM $$ 2>/dev/null || true
  for pid in $(pgrep -P $$ || true); do
    [ "$pid" = "$me" ] || kill -s TERM "$pid" 2>/dev/null || true
  done
) &
E2E_WATCHDOG=$!

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  e2e_screen >&2 || true
  exit 1
}

# A directory made from data/, the program's working directory.
e2e_data_dir() {
  mkdir -p "$E2E_DIR/run"
  cp -p "$NUTRIMIX_DATA"/. "$E2E_DIR/run/" -r
  echo "$E2E_DIR/run"
}

# e2e_start DIR COMMAND...: runs the command in DIR in a new pane, with a
# HOME of the test's own and no Pantry directory setting. When it
# ends, its exit status lands in $E2E_DIR/status and the terminal modes
# (stty -g) before and after in $E2E_DIR/stty.before and stty.after; the
# pane stays so that the last screen can still be read.
e2e_start() {
  local dir=$1
  shift
  local cmd
  printf -v cmd '%q ' "$@"
  mkdir -p "$E2E_DIR/home"
  cat >"$E2E_DIR/wrap.sh" <<WRAP
cd $(printf %q "$dir")
export HOME=$E2E_DIR/home
unset NUTRIMIX_HOME XDG_DATA_HOME
stty -g > $E2E_DIR/stty.before
$cmd
echo \$? > $E2E_DIR/status.tmp
stty -g > $E2E_DIR/stty.after
mv $E2E_DIR/status.tmp $E2E_DIR/status
exec sleep $E2E_LIMIT
WRAP
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 \
    -e TERM=xterm-256color -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "bash $E2E_DIR/wrap.sh"
  tmux -L "$E2E_SOCKET" set -g escape-time 0
  tmux -L "$E2E_SOCKET" set -g status off
}

# e2e_restart DIR COMMAND...: e2e_start on a fresh server.
e2e_restart() {
  e2e_stop
  rm -f "$E2E_DIR/status"
  e2e_start "$@"
}

e2e_keys() { tmux -L "$E2E_SOCKET" send-keys "$@"; }
e2e_screen() { tmux -L "$E2E_SOCKET" capture-pane -p; }
e2e_screen_colours() { tmux -L "$E2E_SOCKET" capture-pane -p -e; }
e2e_row() { e2e_screen | sed -n "$(($1 + 1))p"; }

# e2e_wait_for TEXT [SECONDS]: waits until the screen shows TEXT.
e2e_wait_for() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    e2e_screen | grep -qF -- "$text" && return 0
    sleep 0.05
  done
  fail "screen never showed: $text"
}

# e2e_wait_still: waits until the screen stays the same for a second (a
# held output, say), so that what follows is not checked too early.
e2e_wait_still() {
  local i before now
  before=$(e2e_screen)
  for ((i = 0; i < 20; i++)); do
    sleep 1
    now=$(e2e_screen)
    [ "$now" = "$before" ] && return 0
    before=$now
  done
  fail "the screen never stood still"
}

# e2e_wait_exit [SECONDS]: waits for the program to end; prints its status.
e2e_wait_exit() {
  local limit=${1:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    [ -f "$E2E_DIR/status" ] && { cat "$E2E_DIR/status"; return 0; }
    sleep 0.05
  done
  fail "program did not end"
}

# The terminal modes after the program are those from before it.
e2e_expect_modes_restored() {
  cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.after" ||
    fail "terminal modes not restored: $(cat "$E2E_DIR/stty.before") vs $(cat "$E2E_DIR/stty.after")"
}

# e2e_expect_row N TEXT: row N of the pane (from 0), trailing blanks dropped.
e2e_expect_row() {
  local got
  got=$(e2e_row "$1" | sed 's/[[:space:]]*$//')
  local want
  want=$(printf '%s' "$2" | sed 's/[[:space:]]*$//')
  [ "$got" = "$want" ] || fail "row $1: want |$want| got |$got|"
}

# From the menu: 6, then status 0 and the terminal modes as they were.
e2e_quit_from_menu() {
  e2e_wait_for "Please enter your choice 1 through 6:"
  e2e_keys 6
  [ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0"
  e2e_expect_modes_restored
}

# e2e_graph_rye_navy [GROUP...]: from the menu, Graph Foods for rye and navy
# beans with the groups given left out, up to the first graph page.
e2e_graph_rye_navy() {
  e2e_wait_for "Please enter your choice 1 through 6:"
  e2e_keys 5
  e2e_wait_for "Enter Food 1:"
  e2e_keys rye Enter
  e2e_wait_for "Enter Food 2:"
  e2e_keys nav Enter
  e2e_wait_for "Exclude Grp1"
  local g n=0
  for g in "$@"; do
    e2e_keys "$g" Enter
    n=$((n + 1))
  done
  for ((; n < 3; n++)); do e2e_keys Enter; done
  e2e_wait_for "Exclude Grp4"
  e2e_keys Enter Enter Enter
}

# From the menu: the Pantry, then 'info' (the first file of the list) in
# the editor.
e2e_edit_info() {
  e2e_wait_for "Please enter your choice 1 through 6:"
  e2e_keys 4
  e2e_wait_for " DIRECTORY "
  e2e_wait_for "│ info"
  e2e_keys Enter
  e2e_wait_for "F10:End & Save ESC:End Only"
}

# From an editor without changes: Esc to the file list, Esc to the menu, 6.
e2e_quit_from_editor() {
  e2e_keys Escape
  e2e_wait_for " DIRECTORY "
  e2e_keys Escape
  e2e_quit_from_menu
}
