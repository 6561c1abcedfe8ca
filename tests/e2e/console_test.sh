#!/usr/bin/env bash
# The console on a real terminal: windows, keys, Ctrl-S, Alt-P, resize,
# Ctrl-C, and the terminal given back as it was.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
e2e_start "$dir" "$CONSOLE_DEMO"
e2e_wait_for "keys: q quit"
e2e_expect_row 0 "┌$(printf '─%.0s' {1..36}) DEMO $(printf '─%.0s' {1..36})┐"
e2e_expect_row 20 "│ inner box$(printf ' %.0s' {1..68})│"

# Keys arrive decoded and numbered: an arrow, F1, Alt-x, Esc alone, Ctrl-Z.
e2e_keys Up;   e2e_wait_for "key ext 72 #1"
e2e_keys F1;   e2e_wait_for "key ext 59 #2"
e2e_keys M-x;  e2e_wait_for "key ext 45 #3"
e2e_keys Escape; e2e_wait_for "key chr 27 #4"
e2e_keys C-z;  e2e_wait_for "no key (Ctrl-Z)"

# Ctrl-S holds the list until the next key, which only resumes it: the
# screen stands still before the list is done, and stays so.
e2e_keys l
e2e_wait_for "list line 2"
e2e_keys C-s
e2e_wait_still
e2e_screen | grep -q "list done" && fail "Ctrl-S did not hold the output"
held=$(e2e_screen)
sleep 1
[ "$(e2e_screen)" = "$held" ] || fail "Ctrl-S did not hold the output"
e2e_keys a
e2e_wait_for "list done" 10
# The next key read is the sixth: the one that resumed was not read.
e2e_keys b
e2e_wait_for "key chr 98 #"
e2e_screen | grep -q "key chr 98 #6 " || fail "the key that resumed the output was not consumed"

# Alt-P opens the switch window; Esc closes it and the screen comes back.
e2e_keys M-p
e2e_wait_for "PRINTER LOG    F10/Esc:Continue    Return:Change status"
e2e_keys Escape
e2e_keys Up
e2e_wait_for "key ext 72 #7"
e2e_screen | grep -q "PRINTER LOG" && fail "switch window still shown"

# A small terminal gets a notice; back at 80 x 25 the screen returns.
tmux -L "$E2E_SOCKET" resize-window -x 60 -y 20
e2e_wait_for "80 x 25"
tmux -L "$E2E_SOCKET" resize-window -x 80 -y 25
e2e_wait_for "inner box"

# Ctrl-C ends at once with status 0 and the terminal modes restored.
e2e_keys C-c
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0"
e2e_expect_modes_restored

# A signal that ends the program gives the terminal back too: the ones with
# a handler of their own, a crash, and those that end a process by default.
# A sanitizer's handler takes a crash and exits with its exit code, 1.
sanitized=0
grep -qa __asan_init "$CONSOLE_DEMO" && sanitized=1
for sig in TERM HUP SEGV USR1 ALRM PIPE; do
  e2e_restart "$dir" "$CONSOLE_DEMO"
  e2e_wait_for "keys: q quit"
  pid=$(tmux -L "$E2E_SOCKET" list-panes -F '#{pane_pid}')
  demo=$(pgrep -P "$pid" -x "$(basename "$CONSOLE_DEMO")") || fail "no demo process under the pane"
  kill -s "$sig" "$demo"
  status=$(e2e_wait_exit)
  want=$((128 + $(kill -l "$sig")))
  [ "$sig" = SEGV ] && [ "$sanitized" = 1 ] && want=1
  [ "$status" = "$want" ] || fail "SIG$sig: status $status, not $want"
  e2e_expect_modes_restored
  [ "$(tmux -L "$E2E_SOCKET" display -p '#{alternate_on}')" = 0 ] || fail "SIG$sig: alternate screen left on"
done
echo "console end-to-end: ok"
