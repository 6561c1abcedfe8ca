# Shared helpers of the end-to-end tests: a private tmux server at 80 x 25
# runs the built program; keys go in with send-keys, the screen comes back
# with capture-pane. Source this file; call e2e_start first.
set -euo pipefail

E2E_SOCKET="nutrimix-e2e-$$-$RANDOM"
E2E_DIR=$(mktemp -d /tmp/nutrimix-e2e.XXXXXX)
trap 'tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true; rm -rf "$E2E_DIR"' EXIT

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
sleep 600
WRAP
  tmux -L "$E2E_SOCKET" -f /dev/null new-session -d -x 80 -y 25 \
    -e TERM=xterm-256color -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 "bash $E2E_DIR/wrap.sh"
  tmux -L "$E2E_SOCKET" set -g escape-time 0
  tmux -L "$E2E_SOCKET" set -g status off
}

# e2e_restart DIR COMMAND...: a fresh server, as e2e_start, for another run.
e2e_restart() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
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
