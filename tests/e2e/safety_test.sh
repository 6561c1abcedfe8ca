#!/usr/bin/env bash
# The user's files on a real terminal, as a careless user, a second program
# and a hostile directory would try them: links planted under the names the
# program chooses, looking without writing, a change on disk during an
# edit, a FIFO, every ending signal, SIGKILL after two idle seconds, the
# recovery offered, a help file of 100 MB, new names, a link saved, and a
# recovery that cannot be written.
#   bash tests/e2e/safety_test.sh [SECTION...]   (all sections by default)
source "$(dirname "$0")/lib.sh"

status_line="F1:Help F2:Goto F3:Search F5:Copy F6:Move F7:Delete F10:End & Save ESC:End Only"
outside="$E2E_DIR/outside"  # files of "another program", outside the Pantry

program_pid() { pgrep -P "$(tmux -L "$E2E_SOCKET" display-message -p '#{pane_pid}')" -x nutrimix; }
# A fresh directory from data/ for each section, and an empty outside.
fresh_dir() {
  rm -rf "$E2E_DIR/run" "$outside"
  mkdir "$outside"
  e2e_data_dir
}
# The program in DIR, the Pantry's file list on the screen.
to_file_list() {
  e2e_restart "$1" "${2:-$NUTRIMIX_BIN}"
  e2e_wait_for "Please enter your choice 1 through 6:"
  e2e_keys 4
  e2e_wait_for " DIRECTORY "
}
# The file list, then the editor on NAME.
open_file() {
  to_file_list "$1"
  e2e_keys -l "$2"
  e2e_keys Enter
}
edit_file() {
  open_file "$@"
  e2e_wait_for "$status_line"
}
# Everything about a file that a write would change.
stamp() { stat -L -c '%d %i %s %y %z' "$1"; }

links_planted() {
  local dir
  dir=$(fresh_dir)
  echo "not the program's" >"$outside/target"
  ln -s "$outside/target" "$dir/.info.recover.tmp"
  ln -s "$outside/target" "$dir/.info.recover"
  edit_file "$dir" info
  e2e_keys -l "TYPED BEFORE THE HANG-UP"
  e2e_wait_for "TYPED BEFORE THE HANG-UP"
  kill -HUP "$(program_pid)"
  e2e_wait_exit >/dev/null
  e2e_expect_modes_restored
  [ "$(cat "$outside/target")" = "not the program's" ] || fail "a planted link was followed"
  [ -L "$dir/.info.recover" ] && [ -L "$dir/.info.recover.tmp" ] || fail "a planted link was replaced"
  grep -q "TYPED BEFORE THE HANG-UP" "$dir/.info.recover.2" || fail "the text was not kept beside the links"
  [ -z "$(find "$dir" -name '*.tmp' -type f)" ] || fail "a temporary file was left"
}

looking() {
  local dir before
  dir=$(fresh_dir)
  printf 'Shopping for the week\r\nmilk\r\n' >"$outside/list"
  ln -s "$outside/list" "$dir/linked"
  before=$(stamp "$outside/list")
  open_file "$dir" linked
  e2e_wait_for "Shopping for the week"
  e2e_keys Escape
  e2e_wait_for " DIRECTORY "
  [ "$(stamp "$outside/list")" = "$before" ] || fail "Esc wrote to a file whose first line is words"
  cmp -s "$outside/list" <(printf 'Shopping for the week\r\nmilk\r\n') || fail "the link's target changed"
  # A position line that already holds the cursor's place: nothing written.
  before=$(stamp "$dir/info")
  e2e_keys -l info
  e2e_keys Enter
  e2e_wait_for "$status_line"
  e2e_keys Escape
  e2e_wait_for " DIRECTORY "
  [ "$(stamp "$dir/info")" = "$before" ] || fail "Esc on an unchanged file wrote to it"
}

on_disk() {
  local dir
  dir=$(fresh_dir)
  edit_file "$dir" info
  e2e_keys -l "MY WORD "
  e2e_wait_for "MY WORD "
  echo "A LINE FROM ANOTHER SHELL" >>"$dir/info"
  e2e_keys F10
  e2e_wait_for "The file changed on disk since it was opened. Overwrite it? (y/n)"
  e2e_keys n
  e2e_wait_for "$status_line"
  e2e_screen | grep -qF "MY WORD " || fail "the text is not back after n"
  e2e_keys Escape
  e2e_wait_for "end without saving? (y/n)"
  e2e_keys y
  e2e_wait_for " DIRECTORY "
  grep -q "A LINE FROM ANOTHER SHELL" "$dir/info" || fail "the appended line is gone"
  grep -q "MY WORD" "$dir/info" && fail "the discarded text was saved"
  head -1 "$dir/info" | grep -q '^20   ' || fail "a position went into the changed file"
}

fifo() {
  local dir
  dir=$(fresh_dir)
  mkfifo "$dir/fifopantry"
  open_file "$dir" fifopantry
  e2e_wait_for "Not an ordinary file: fifopantry" 5
  e2e_keys Escape
  e2e_quit_from_menu
}

signals() {
  local dir sig
  dir=$(fresh_dir)
  for sig in TERM HUP INT QUIT; do
    rm -f "$dir"/.info.recover*
    edit_file "$dir" info
    e2e_keys -l "KEPT ON SIG$sig"
    e2e_wait_for "KEPT ON SIG$sig"
    kill -"$sig" "$(program_pid)"
    e2e_wait_exit >/dev/null
    e2e_expect_modes_restored
    grep -q "KEPT ON SIG$sig" "$dir/.info.recover" || fail "no recovery on SIG$sig"
  done
}

offered() {
  local dir kept
  dir=$(fresh_dir)
  edit_file "$dir" info
  e2e_keys -l "FIRST UNSAVED"
  e2e_wait_for "FIRST UNSAVED"
  kill -TERM "$(program_pid)"
  e2e_wait_exit >/dev/null
  kept=$(cat "$dir/.info.recover")
  # Offered with its name and time; Esc keeps it, and the next recovery
  # goes beside it.
  open_file "$dir" info
  e2e_wait_for ".info.recover, written $(date -r "$dir/.info.recover" '+%Y-%m-%d %H:%M:%S')"
  e2e_wait_for "R    restore that text in the editor (F10 then saves it)"
  e2e_keys Escape
  e2e_wait_for "$status_line"
  e2e_screen | grep -qF "FIRST UNSAVED" && fail "Esc restored the text"
  e2e_keys -l "SECOND UNSAVED"
  e2e_wait_for "SECOND UNSAVED"
  kill -TERM "$(program_pid)"
  e2e_wait_exit >/dev/null
  [ "$(cat "$dir/.info.recover")" = "$kept" ] || fail "the first recovery was overwritten"
  grep -q "SECOND UNSAVED" "$dir/.info.recover.2" || fail "the second recovery is not beside the first"
  # R restores the first, F10 saves it and it goes; D deletes the second.
  open_file "$dir" info
  e2e_wait_for "R    restore that text"
  e2e_keys r
  e2e_wait_for "FIRST UNSAVED"
  e2e_keys F10
  e2e_wait_for " DIRECTORY "
  grep -q "FIRST UNSAVED" "$dir/info" || fail "the restored text was not saved"
  [ -e "$dir/.info.recover" ] && fail "the restored recovery file is still there"
  e2e_keys -l info
  e2e_keys Enter
  e2e_wait_for ".info.recover.2, written"
  e2e_keys d
  e2e_wait_for "$status_line"
  [ -e "$dir/.info.recover.2" ] && fail "D did not delete the recovery file"
  e2e_quit_from_editor
}

sigkill() {
  local dir i
  dir=$(fresh_dir)
  edit_file "$dir" info
  e2e_keys -l "TYPED, THEN A PAUSE"
  e2e_wait_for "TYPED, THEN A PAUSE"
  for ((i = 0; i < 60; i++)); do
    grep -qs "TYPED, THEN A PAUSE" "$dir/.info.recover" && break
    sleep 0.05
  done
  kill -KILL "$(program_pid)"
  grep -q "TYPED, THEN A PAUSE" "$dir/.info.recover" || fail "SIGKILL lost what was typed"
  [ -z "$(find "$dir" -name '*.tmp')" ] || fail "a temporary file was left"
}

large_help() {
  local dir pid peak t0 ms
  dir=$(fresh_dir)
  head -c 100000000 <(yes "A line of the help file, one of very many of the same length......") >"$dir/food.hlp"
  edit_file "$dir" info
  t0=$(date +%s%N)
  e2e_keys F1
  e2e_wait_for "A line of the help file, one of very many" 20
  ms=$((($(date +%s%N) - t0) / 1000000))
  pid=$(program_pid)
  e2e_keys End
  e2e_wait_for "HELP   PgUp PgDn Home End"
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  # Far below the file's 100 MB (a sanitizer build needs more of its own).
  ((peak < 80 * 1024)) || fail "F1 took $peak kB of memory for a 100 MB help file"
  ((ms < 2000)) || fail "F1 took $ms ms to show a 100 MB help file"
  e2e_keys Escape
  e2e_wait_for "$status_line"
  e2e_quit_from_editor
}

names() {
  local dir
  dir=$(fresh_dir)
  to_file_list "$dir"
  e2e_keys IC
  e2e_keys -l "a/b"
  e2e_keys Enter
  e2e_wait_for "A name cannot hold '/': a/b"
  [ -e "$dir/a" ] && fail "something was made"
  e2e_keys Escape
  e2e_quit_from_menu
}

link_saved() {
  local dir inode
  dir=$(fresh_dir)
  printf '20   \r\nthe real file\r\n' >"$outside/real"
  chmod 640 "$outside/real"
  ln -s "$outside/real" "$dir/linked"
  inode=$(stat -c %i "$outside/real")
  edit_file "$dir" linked
  e2e_keys C-End
  e2e_keys -l "SAVED THROUGH THE LINK"
  e2e_keys F10
  e2e_wait_for " DIRECTORY "
  [ -L "$dir/linked" ] || fail "the link is no longer a link"
  grep -q "SAVED THROUGH THE LINK" "$outside/real" || fail "the target was not saved"
  [ "$(stat -c %a "$outside/real")" = 640 ] || fail "the target lost its permissions"
  [ "$(stat -c %i "$outside/real")" != "$inode" ] || fail "the target was rewritten in place, not replaced whole"
  [ "$(ls -A "$outside" | grep -c .)" = 1 ] || fail "something was left beside the target: $(ls -A "$outside")"
  e2e_keys Escape
  e2e_quit_from_menu
}

full_disk() {
  local dir
  dir=$(fresh_dir)
  # Files of 8 KiB at most: the 12 KiB recovery of 'info' cannot be written.
  e2e_restart "$dir" bash -c 'ulimit -f 8; exec "$0"' "$NUTRIMIX_BIN"
  e2e_wait_for "Please enter your choice 1 through 6:"
  e2e_keys 4
  e2e_wait_for " DIRECTORY "
  e2e_keys Enter
  e2e_wait_for "$status_line"
  e2e_keys -l "NO ROOM"
  e2e_wait_for "NO ROOM"
  kill -TERM "$(program_pid)"
  e2e_wait_exit >/dev/null
  e2e_expect_modes_restored
  # The message may wrap; joined, it names the file.
  tmux -L "$E2E_SOCKET" capture-pane -p -J | grep -qF "nutrimix: the unsaved text could not be kept in $dir/.info.recover" ||
    fail "no word on standard error that the text could not be kept"
  [ -z "$(find "$dir" -name '.info.recover*')" ] || fail "a partial recovery or temporary file was left"
}

sections=("$@")
((${#sections[@]})) || sections=(links_planted looking on_disk fifo signals offered sigkill large_help names link_saved
  full_disk)
for s in "${sections[@]}"; do
  "$s"
  echo "safety $s: ok"
done
