#!/usr/bin/env bash
# Find Patterns on a real terminal: from the editor on 'info' through the
# user menu, the extracts appended to 'pattern', the edit still there, and
# then 'pattern' opened in the Pantry like any other file.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
status_line="F1:Help F2:Goto F3:Search F5:Copy F6:Move F7:Delete F10:End & Save ESC:End Only"
phrase="usable protein"

e2e_start "$dir" "$NUTRIMIX_BIN"
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 4
e2e_wait_for "│ info"
e2e_keys Enter
e2e_wait_for "$status_line"
e2e_keys -l "UNSAVED "
e2e_wait_for "UNSAVED "
before=$(e2e_screen)

e2e_keys M-F1 1  # the editor's user menu, entry 1
e2e_wait_for "Enter the key phrase to find patterns for:"
e2e_keys -l "$phrase"
e2e_keys Enter
e2e_wait_for "Enter the number of characters AFTER keyword to include:"
e2e_keys -l 20
e2e_keys Enter
e2e_wait_for "Enter the number of characters BEFORE keyword to include:"
e2e_keys -l 0
e2e_keys Enter
e2e_wait_for "Your patterns are in the Pantry file 'pattern'"
e2e_keys Space
for _ in $(seq 1 100); do
  [ "$(e2e_screen)" = "$before" ] && break
  sleep 0.05
done
[ "$(e2e_screen)" = "$before" ] || fail "the editor did not come back as it was"

[ -f "$dir/pattern" ] || fail "no pattern file"
header=$(printf '%7s\r\n%74s\r\n' '' '')
[ "$(head -c 85 "$dir/pattern")" = "$header" ] || fail "the run does not start with its two blank lines"
found=$(grep -o -F "$phrase" "$dir/info" | wc -l)
[ "$found" -gt 0 ] || fail "the phrase is not in info"
extracts=$(grep -c -F "$phrase" "$dir/pattern")
[ "$extracts" = "$found" ] || fail "$extracts extracts for $found occurrences"
grep -q -F "usable protein in gr" "$dir/pattern" || fail "an extract is not 20 characters from the match"

# End the edit without saving, then open 'pattern' in the Pantry.
e2e_keys Escape
e2e_wait_for "Text changed: end without saving? (y/n)"
e2e_keys y
e2e_wait_for " DIRECTORY "
e2e_wait_for "pattern"
grep -q "UNSAVED" "$dir/info" && fail "Esc saved the text"
e2e_keys -l p
e2e_keys Enter
e2e_wait_for "$status_line"
e2e_row 1 | grep -qF "$dir/pattern" || fail "the header does not name pattern"
e2e_wait_for "usable protein in gr"
e2e_quit_from_editor

echo "find patterns end-to-end: ok"
