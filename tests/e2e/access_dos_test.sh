#!/usr/bin/env bash
# Access DOS on a real terminal, with sh and with bash: a shell that is
# killed or stopped gives the editor back working and as it was, and what a
# program in the shell switched on (line-drawing set, no wrap, hidden
# cursor, keypad and mouse modes) does not leak into the editor's screen.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
prompt="at-the-shell>"
# sh takes its prompt from $ENV; bash, without the rc files that would set
# one of their own, from PS1 (which the non-interactive shells between here
# and there drop).
printf 'PS1="%s "\n' "$prompt" >"$E2E_DIR/shrc"
printf '#!/bin/sh\nPS1="%s " exec bash --norc --noprofile\n' "$prompt" >"$E2E_DIR/bash-shell"
export ENV="$E2E_DIR/shrc" HOME="$E2E_DIR" HISTFILE="$E2E_DIR/history"
chmod +x "$E2E_DIR/bash-shell"

pane_modes() {
  tmux -L "$E2E_SOCKET" display-message -p \
    'wrap=#{wrap_flag} cursor=#{cursor_flag} keypad=#{keypad_flag} cursor-keys=#{keypad_cursor_flag}
mouse=#{mouse_any_flag}#{mouse_standard_flag}#{mouse_button_flag}#{mouse_all_flag} mouse-sgr=#{mouse_sgr_flag} mouse-utf8=#{mouse_utf8_flag}'
}

# The shell's prompt on the cursor's row with nothing typed after it (the
# rows above may hold earlier visits).
wait_for_prompt() {
  local i y
  for ((i = 0; i < 200; i++)); do
    y=$(tmux -L "$E2E_SOCKET" display-message -p '#{cursor_y}')
    [ "$(e2e_row "$y" | sed 's/[[:space:]]*$//')" = "$prompt" ] && return 0
    sleep 0.05
  done
  fail "the shell's prompt never showed"
}

# shell_line LINE: Access DOS from the editor, then LINE typed at the prompt.
shell_line() {
  e2e_keys M-F1 8
  wait_for_prompt
  e2e_keys -l "$1"
  e2e_keys Enter
}

# The editor back, exactly as it was, and still running.
expect_editor_back() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ "$(e2e_screen)" = "$editor" ] && break
    sleep 0.05
  done
  [ "$(e2e_screen)" = "$editor" ] || fail "$1: the editor did not come back as it was"
  [ -f "$E2E_DIR/status" ] && fail "$1: the program ended with status $(cat "$E2E_DIR/status")"
  return 0
}

# types TEXT into the editor and waits for it.
edit() {
  e2e_keys -l "$1"
  e2e_wait_for "$1"
  editor=$(e2e_screen)
}

for shell in /bin/sh "$E2E_DIR/bash-shell"; do
  name=$(basename "$shell")
  cp -p "$NUTRIMIX_DATA/info" "$dir/info"
  # Only the program's: tmux would run the pane's command with $SHELL.
  e2e_restart "$dir" env SHELL="$shell" "$NUTRIMIX_BIN"
  e2e_edit_info
  edit "BEFORE "
  modes=$(pane_modes)

  # Killed: the program takes the terminal back, and the next key edits.
  shell_line 'kill -9 $$'
  expect_editor_back "$name killed"
  edit "AFTER-KILL "

  # Stopped: continued at its prompt, so that exit leaves it.
  shell_line 'kill -STOP $$'
  e2e_keys -l exit
  e2e_keys Enter
  expect_editor_back "$name stopped"
  edit "AFTER-STOP "

  # Modes switched on in the shell are off again on the editor's screen.
  shell_line "printf '\\033(0\\033[?7l\\033[?25l\\033[?1h\\033=\\033[?1000h\\033[?1002h\\033[?1003h\\033[?1006h\\033[?1005h\\033[?1049h'; exit"
  expect_editor_back "$name modes"
  [ "$(pane_modes)" = "$modes" ] || fail "$name: the terminal's modes after the shell: $(pane_modes), not $modes"
  # capture-pane -e marks cells of the line-drawing set with SO.
  tmux -L "$E2E_SOCKET" capture-pane -p -e -S 2 -E 22 | grep -q $'\x0e' &&
    fail "$name: the editor's text is drawn in the line-drawing set"
  edit "LAST"

  e2e_keys F10
  e2e_wait_for " DIRECTORY "
  grep -q "BEFORE AFTER-KILL AFTER-STOP LAST" "$dir/info" || fail "$name: the edits were not saved"
  e2e_keys Escape
  e2e_quit_from_menu
done

echo "access DOS end-to-end: ok"
