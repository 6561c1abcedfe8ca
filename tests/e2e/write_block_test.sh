#!/usr/bin/env bash
# Ctrl-K W on a real terminal: over a file that exists it asks on the
# status row, n writes nothing, y replaces it; the file being edited,
# under another spelling of its name, is refused.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
status_line="F1:Help F2:Goto F3:Search F5:Copy F6:Move F7:Delete F10:End & Save ESC:End Only"
printf 'victim text\n' >"$dir/victim"
cp "$dir/info" "$E2E_DIR/info.before"
cursor() { tmux -L "$E2E_SOCKET" display-message -p '#{cursor_y},#{cursor_x}'; }

write_block_to() {
  e2e_keys C-k w
  e2e_wait_for "Write block to file:"
  e2e_keys -l "$1"
  e2e_keys Enter
}

e2e_start "$dir" "$NUTRIMIX_BIN"
e2e_edit_info
e2e_keys F4 Down F4

question="victim exists. Replace it? (y/n)"
write_block_to victim
e2e_wait_for "$question"
e2e_expect_row 24 "$question"
[ "$(cursor)" = "24,${#question}" ] || fail "cursor at $(cursor), not after the question"
e2e_keys n
e2e_wait_for "$status_line"
[ "$(cat "$dir/victim")" = "victim text" ] || fail "n wrote the block"

write_block_to victim
e2e_wait_for "$question"
e2e_keys y
e2e_wait_for "Block written to victim"
[ "$(cat "$dir/victim")" != "victim text" ] || fail "y did not replace the file"
[ -s "$dir/victim" ] || fail "the block written is empty"

write_block_to "./info"
e2e_wait_for "That is the file being edited; use F10 to save it"
e2e_quit_from_editor
# Esc stores only the cursor's place, in the first line.
cmp -s <(tail -n +2 "$dir/info") <(tail -n +2 "$E2E_DIR/info.before") || fail "the edited file was written"

echo "write block end-to-end: ok"
