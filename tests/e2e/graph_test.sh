#!/usr/bin/env bash
# Graph Foods on a real terminal: graph pages read off the pane, the next
# page, 'E' back to the entry, Esc out to the menu, the page saved as a PNG;
# then a run without a graphics adapter, whose error report leads back to
# the menu.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
pngs=$E2E_DIR/pngs
mkdir -p "$pngs"


e2e_restart "$dir" env NUTRIMIX_GRAPH_DIR="$pngs" "$NUTRIMIX_BIN"
e2e_graph_rye_navy m d
e2e_wait_for "With:  tofu"
e2e_expect_row 0 "9"
e2e_expect_row 1 "                 Percent of Combination to Daily Requirement"
e2e_expect_row 2 "  Per-                                               Protein Efficiency:   8.5"
e2e_expect_row 3 "  cent"
e2e_expect_row 20 "         Calories       Sodium      Cholesterol     Fiber        Protein"
e2e_expect_row 22 "         With:  tofu   rye   navy beans"
e2e_expect_row 24 "         PRESS 'e' TO END; RETURN KEY TO CONTINUE GRAPHS"
e2e_row 6 | grep -q "^ 100 -│" || fail "no 100 mark on the axis"
e2e_row 13 | grep -q "^  50 -│" || fail "no 50 mark on the axis"
# The PNG signature, then the header chunk: 640 x 480, 8-bit RGB.
png=$pngs/tofu_rye_navy_beans.png
[ -f "$png" ] || fail "page not saved as a PNG"
header=$(head -c 26 "$png" | od -An -tx1 | tr -d ' 
')
[ "$header" = 89504e470d0a1a0a0000000d4948445200000280000001e00802 ] ||
  fail "not a 640 x 480 RGB PNG: $header"

e2e_keys Enter
e2e_wait_for "With:  navy beans   rye   navy beans"
e2e_expect_row 0 "" # the adapter number is on the first page only

e2e_keys E
e2e_wait_for "Enter Food 1:"
e2e_screen | grep -qF "Type foods as shown" || fail "abbreviation list not drawn again"
e2e_keys Escape
e2e_wait_for "SPACE BAR:RE-ENTER  ESC:END"
e2e_expect_row 2 "    SPACE BAR:RE-ENTER  ESC:END"
e2e_keys Escape
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 6
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0"
e2e_expect_modes_restored

# --- no graphics adapter: run-time error 1702 reported, then the menu
e2e_restart "$dir" env NUTRIMIX_GRAPHICS_ADAPTER=none "$NUTRIMIX_BIN"
e2e_graph_rye_navy m d
e2e_wait_for "1702 No graphics adapter detected"
e2e_keys Space
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 6
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0 after the graphics error"
e2e_expect_modes_restored
echo "graph end-to-end: ok"
