#!/usr/bin/env bash
# A recipe written on a real terminal with the editor's second-round keys:
# word wrap and auto-indent switched on (and kept in editor.cfg), a text
# replaced in every place, Ctrl-K S saving while the edit goes on, Ctrl-K D
# ending it, and the file list back on the recipe.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
status_line="F1:Help F2:Goto F3:Search F5:Copy F6:Move F7:Delete F10:End & Save ESC:End Only"
file="$dir/myrecipe"

e2e_start "$dir" "$NUTRIMIX_BIN"
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 4
e2e_wait_for " DIRECTORY "
e2e_keys -l myrecipe
e2e_keys Enter
e2e_wait_for "$status_line"
e2e_row 4 | grep -qF "$file" || fail "the header under the recipe heading does not name the file"

e2e_keys C-k
e2e_wait_for "^K"
e2e_keys o
e2e_wait_for "Word wrap on"
e2e_keys C-k i
e2e_wait_for "Auto-indent on"

e2e_keys C-End
e2e_keys -l "Lentil soup"
e2e_keys Enter
e2e_keys -l "  2 cups LENTILS"
e2e_keys Enter
e2e_keys -l "1 onion, chopped"
e2e_keys Enter
method="Wash the lentils, then simmer them with the onion and a bay leaf until soft, about forty minutes."
e2e_keys BSpace BSpace
e2e_keys -l "$method"
e2e_wait_for "about forty minutes."
# Wrapped after the last blank that fits in the 78 columns, nothing added.
e2e_expect_row 9 "│Wash the lentils, then simmer them with the onion and a bay leaf until soft,  │"
e2e_expect_row 10 "│about forty minutes.                                                          │"
e2e_row 4 | grep -qF "Line 5  Col 98" || fail "the header does not give the text's column: $(e2e_row 4)"

e2e_keys F8
e2e_wait_for "Replace:"
e2e_keys -l lentils
e2e_keys Enter
e2e_wait_for "Replace lentils with:"
e2e_keys -l "red lentils"
e2e_keys Enter
e2e_wait_for "Replace it? (y/n, a: all the rest, Esc: stop)"
e2e_keys a
e2e_wait_for "2 replacements"

e2e_keys C-k s
e2e_wait_for "Saved"
grep -qF "  2 cups red lentils" "$file" || fail "Ctrl-K S did not save the text: $(cat -A "$file")"
grep -qF "  1 onion, chopped" "$file" || fail "the new line was not indented: $(cat -A "$file")"
grep -qF "Wash the red lentils" "$file" || fail "not replaced everywhere: $(cat -A "$file")"
head -1 "$file" | grep -Eq '^[0-9]+    ' || fail "no position line: $(head -1 "$file")"
grep -qx "word_wrap=on" "$dir/editor.cfg" || fail "word wrap not kept: $(cat "$dir/editor.cfg")"
grep -qx "auto_indent=on" "$dir/editor.cfg" || fail "auto-indent not kept: $(cat "$dir/editor.cfg")"

# The cursor is after the last text replaced; the recipe goes on at its end.
e2e_keys C-End
e2e_keys -l " Serves four."
e2e_keys C-k d
e2e_wait_for " DIRECTORY "
grep -qF "forty minutes. Serves four." "$file" || fail "Ctrl-K D did not save: $(cat -A "$file")"
[ "$(grep -c . "$file")" = 5 ] || fail "the file has not its five lines: $(cat -A "$file")"

# The list is back on the recipe: Enter opens it again, wrapped as before.
e2e_keys Enter
e2e_wait_for "$status_line"
e2e_row 4 | grep -qF "$file" || fail "the list was not on the recipe: $(e2e_row 4)"
e2e_wait_for "about forty minutes. Serves four."
e2e_quit_from_editor

echo "recipe end-to-end: ok"
