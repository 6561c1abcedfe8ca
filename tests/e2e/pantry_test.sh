#!/usr/bin/env bash
# The Pantry on a real terminal: open 'info', edit, F10, reopen at the
# stored place; a file with escape sequences in its text and name shows
# them as signs; SIGHUP during an edit leaves the unsaved text in the
# recovery file and the terminal restored.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
status_line="F1:Help F2:Goto F3:Search F5:Copy F6:Move F7:Delete F10:End & Save ESC:End Only"

cursor() { tmux -L "$E2E_SOCKET" display-message -p '#{cursor_y},#{cursor_x}'; }
program_pid() { pgrep -P "$(tmux -L "$E2E_SOCKET" display-message -p '#{pane_pid}')" -x nutrimix; }
header_place() { e2e_row 1 | grep -o 'Line [0-9]*  Col [0-9]*'; }

# --- open info, edit, F10, reopen where the cursor was
e2e_restart "$dir" "$NUTRIMIX_BIN"
e2e_edit_info
e2e_expect_row 24 "$status_line"
e2e_row 1 | grep -qF "$dir/info" || fail "the header does not name the file"
e2e_keys Down Down End
e2e_keys -l " typed in tmux"
e2e_wait_for "typed in tmux"
e2e_keys F10
e2e_wait_for " DIRECTORY "
grep -q "typed in tmux" "$dir/info" || fail "the text was not saved"
head -1 "$dir/info" | grep -Eq '^[0-9]+    $' || fail "no position line: $(head -1 "$dir/info")"
# The first line grew to hold the number and its four blanks, so the stored
# offset now falls a little before the typed text: the cursor opens there.
n=$(head -1 "$dir/info" | tr -d ' ')
before=$(head -c "$n" "$dir/info"; echo x)
before=${before%x}
lines=$(printf '%s' "$before" | wc -l)
last=${before##*$'\n'}
stored="Line $((lines + 1))  Col $((${#last} + 1))"
e2e_keys Enter
e2e_wait_for "$status_line"
[ "$(header_place)" = "$stored" ] || fail "reopened at $(header_place), not $stored"
# Stored again where it opened, the line has room: the next visit opens there.
place=$(header_place)
at=$(cursor)
e2e_keys F10
e2e_wait_for " DIRECTORY "
e2e_keys Enter
e2e_wait_for "$status_line"
[ "$(header_place)" = "$place" ] || fail "reopened at $(header_place), not $place"
[ "$(cursor)" = "$at" ] || fail "cursor at $(cursor), not $at"
e2e_quit_from_editor

# --- escape sequences in a name and a text reach the terminal as signs
printf '20   \r\n\033[2J\033]0;gotcha\007 after\r\n' >"$dir/$(printf 'bad\033[7mname')"
e2e_restart "$dir" "$NUTRIMIX_BIN"
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 4
e2e_wait_for " DIRECTORY "
e2e_wait_for "bad␛[7mname"
e2e_keys -l "bad"
e2e_keys Enter
e2e_wait_for "$status_line"
e2e_wait_for "␛[2J␛]0;gotcha␇ after"
title=$(tmux -L "$E2E_SOCKET" display-message -p '#{pane_title}')
[ "$title" != "gotcha" ] || fail "the text set the terminal's title"
e2e_keys Escape
e2e_wait_for " DIRECTORY "
e2e_keys Escape
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 6
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0"
rm -f "$dir/$(printf 'bad\033[7mname')"

# --- SIGHUP while editing: the recovery file, then the terminal restored
e2e_restart "$dir" "$NUTRIMIX_BIN"
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 4
e2e_wait_for " DIRECTORY "
e2e_keys Enter
e2e_wait_for "$status_line"
e2e_keys -l "WORDS NOT SAVED YET"
e2e_wait_for "WORDS NOT SAVED YET"
kill -HUP "$(program_pid)"
e2e_wait_exit >/dev/null
e2e_expect_modes_restored
[ -f "$dir/.info.recover" ] || fail "no recovery file"
grep -q "WORDS NOT SAVED YET" "$dir/.info.recover" || fail "the recovery file lacks the unsaved text"
grep -q "WORDS NOT SAVED YET" "$dir/info" && fail "the file itself was changed"
[ "$(sed 's/WORDS NOT SAVED YET//' "$dir/.info.recover")" = "$(cat "$dir/info")" ] ||
  fail "the recovery file is not the edited text"

echo "pantry end-to-end: ok"
