#!/usr/bin/env bash
# Pastes on a real terminal. 200 KB pasted with brackets (tmux paste-buffer
# -p) settles in under a second and arrives whole; Ctrl-Z takes it back in
# one step and Ctrl-Y puts it back. A paste into a line entry takes its
# first line. The terminal stops marking pastes for the Access DOS shell
# and once the program has ended.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
status_line="F1:Help F2:Goto F3:Search F5:Copy F6:Move F7:Delete F10:End & Save ESC:End Only"
tm() { tmux -L "$E2E_SOCKET" "$@"; }
now_ms() { date +%s%3N; }
header_place() { e2e_row 1 | grep -o 'Line [0-9]*  Col [0-9]*'; }
# paste TEXT: pastes it with brackets, as a terminal does when asked to.
paste() {
  printf '%s' "$1" >"$E2E_DIR/buffer"
  tm load-buffer "$E2E_DIR/buffer"
  tm paste-buffer -p
}
open_pst() {
  e2e_wait_for " DIRECTORY "
  e2e_keys -l pst
  e2e_keys Enter
  e2e_wait_for "$status_line"
}

printf '7    \r\nabc\r\n' >"$dir/pst"
awk 'BEGIN { for (i = 1; i <= 3000; i++) printf "line %04d of the pasted text, with a few words more to make it long\n", i }' \
  >"$E2E_DIR/big"
(($(wc -c <"$E2E_DIR/big") >= 200000)) || fail "the paste is too small"
# The Access DOS shell and what runs after the program: each reads one line
# as it arrives, marks and all.
cat >"$E2E_DIR/shell.sh" <<SHELL
#!/bin/sh
echo SHELL READY
head -n 1 | cat -v >"$E2E_DIR/in_shell"
SHELL
chmod +x "$E2E_DIR/shell.sh"
e2e_start "$dir" bash -c 'SHELL="$1" "$2"; touch "$3.ready"; head -n 1 | cat -v >"$3"' \
  run "$E2E_DIR/shell.sh" "$NUTRIMIX_BIN" "$E2E_DIR/after"
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 4
open_pst

# --- 200 KB with brackets: settled well within a second, and whole
tm load-buffer "$E2E_DIR/big"
t0=$(now_ms)
tm paste-buffer -p
until [ "$(header_place)" = "Line 3002  Col 1" ]; do
  (($(now_ms) - t0 < 10000)) || fail "the paste never settled"
done
settled=$(($(now_ms) - t0))
((settled < 1000)) || fail "the paste took $settled ms to settle"
echo "200 KB paste settled in $settled ms"
e2e_wait_for "│line 3000 of the pasted text"

# One step back and forth.
e2e_keys C-z
e2e_wait_for "Line 2  Col 1"
e2e_wait_for "│abc"
e2e_keys C-y
e2e_wait_for "Line 3002  Col 1"
e2e_keys F10
e2e_wait_for " DIRECTORY "
{
  sed 's/$/\r/' "$E2E_DIR/big"
  printf 'abc\r\n'
} >"$E2E_DIR/want"
tail -n +2 "$dir/pst" | cmp -s - "$E2E_DIR/want" || fail "the saved text is not the paste, whole"
head -1 "$dir/pst" | grep -Eq '^[0-9]+ +'$'\r''$' || fail "no position line: $(head -1 "$dir/pst")"

# --- a paste into a line entry: its first line only
open_pst
e2e_keys F3
e2e_wait_for "Search for:"
paste $'line 1500 of\nline 2000'
e2e_wait_for "Search for: line 1500 of"
e2e_row 24 | grep -q "2000" && fail "the paste went on past its first line"
e2e_keys Enter
e2e_wait_for "Line 1501  Col 1"

# --- the Access DOS shell gets a terminal that marks no pastes
e2e_keys M-F1 8
e2e_wait_for "SHELL READY"
paste $'in the shell\n'
e2e_wait_for "$status_line"
[ "$(cat "$E2E_DIR/in_shell")" = "in the shell" ] || fail "the shell got: $(cat -A "$E2E_DIR/in_shell")"

# --- nor does the terminal after the program
e2e_keys Escape
e2e_wait_for " DIRECTORY "
e2e_keys Escape
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 6
after_program() { # after_program LINE: the line pasted once the program has ended reads plain
  for ((i = 0; i < 200; i++)); do
    [ -f "$E2E_DIR/after.ready" ] && break
    sleep 0.05
  done
  paste "$1"$'\n'
  e2e_wait_exit >/dev/null
  [ "$(cat "$E2E_DIR/after")" = "$1" ] || fail "after the program: $(cat -A "$E2E_DIR/after")"
  e2e_expect_modes_restored
}
after_program "after the end"

# --- nor after a signal that ends the program while it edits
rm -f "$E2E_DIR/after" "$E2E_DIR/after.ready"
e2e_restart "$dir" bash -c 'SHELL="$1" "$2"; touch "$3.ready"; head -n 1 | cat -v >"$3"' \
  run "$E2E_DIR/shell.sh" "$NUTRIMIX_BIN" "$E2E_DIR/after"
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 4
open_pst
kill -TERM "$(pgrep -P "$(pgrep -P "$(tm display-message -p '#{pane_pid}')" -x bash)" -x nutrimix)"
after_program "after a signal"

echo "paste end-to-end: ok"
