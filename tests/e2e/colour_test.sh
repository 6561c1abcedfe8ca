#!/usr/bin/env bash
# Menu choice 1 on a real terminal: the five pages with their prompts, the
# colour page, a border chosen on the grid and seen at once, colorcfg.dat
# rewritten, the program redrawn in the new border and the EXTRA headings
# back in their window; with the argument r, the file changes and the
# screen does not.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
printf '20   \nextra notes\n' >"$dir/XEXTRA"

prompt() { printf "│  PRESS 'e' TO END; RETURN KEY TO CONTINUE -  %d of 6 " "$1"; }
# Row N of the screen with its colours, as the terminal got them.
colour_row() { e2e_screen_colours | sed -n "$(($1 + 1))p"; }
bytes() { od -An -c "$1" | tr -s ' ' | sed 's/^ //'; }

# Pages 1 to 5, each prompt on its row; then the colour page.
page_through() {
  e2e_keys 1
  local page
  for page in 1 2 3 4 5; do
    e2e_wait_for "$page of 6"
    local row=23
    [ "$page" = 5 ] && row=11
    e2e_row "$row" | grep -qF -- "$(prompt "$page")" || fail "page $page prompt not on row $row"
    e2e_keys Enter
  done
}

e2e_restart "$dir" "$NUTRIMIX_BIN"
e2e_wait_for "Please enter your choice 1 through 6:"
page_through
e2e_wait_for " Color selection 27"
e2e_row 3 | grep -qF "│$(printf '%32s' '')Use cursor arrow keys to move to color" || fail "the first label is not at row 2, column 32"
e2e_row 8 | grep -qF "Change color for the Border" || fail "no border label"
# Border 27 (light cyan on blue); one column right is 43 (light cyan on green).
e2e_keys Right
e2e_wait_for " Color selection 43"
colour_row 0 | grep -qF $'\e[42m' || fail "the frame does not show the new background at once"
e2e_keys Enter
e2e_wait_for "Change color for the Main Windows"
e2e_keys Enter
e2e_wait_for "      Hello!"
e2e_keys Enter
e2e_wait_for "Please enter your choice 1 through 6:"
[ "$(bytes "$dir/colorcfg.dat")" = "3 0 \r \n 4 3 \r \n 1 1 2 \r \n" ] ||
  fail "colorcfg.dat holds: $(bytes "$dir/colorcfg.dat")"
colour_row 0 | grep -qF $'\e[42m' || fail "the menu frame is not in the new border colour"

# The heading window shows its headings again, not the sample.
e2e_keys 4
e2e_wait_for "│ XEXTRA"
e2e_keys X Enter
e2e_wait_for "extra notes"
e2e_row 1 | grep -qF "$(sed -n 10p "$dir/headcfg.dat" | tr -d '\r')" || fail "heading line 10 is not in window 19"
e2e_screen | grep -qF "Hello!" && fail "the sample is still shown"
e2e_quit_from_editor

# --- reverse mode: the file takes the choice, the screen keeps black on grey
e2e_restart "$dir" "$NUTRIMIX_BIN" r
e2e_wait_for "Please enter your choice 1 through 6:"
before=$(colour_row 0)
page_through
e2e_wait_for " Color selection 112"
e2e_keys Down
e2e_wait_for " Color selection 113"
e2e_keys Enter Enter Enter
e2e_wait_for "Please enter your choice 1 through 6:"
[ "$(bytes "$dir/colorcfg.dat")" = "1 1 2 \r \n 1 1 3 \r \n 1 1 2 \r \n" ] ||
  fail "colorcfg.dat holds: $(bytes "$dir/colorcfg.dat")"
[ "$(colour_row 0)" = "$before" ] || fail "the menu frame changed colour in reverse mode"
e2e_keys 6
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0 in reverse mode"

echo "colour end-to-end: ok"
