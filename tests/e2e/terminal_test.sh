#!/usr/bin/env bash
# The terminal back end in tmux: replies and strings from the terminal are
# never typed into the editor; keys typed while the terminal is too small
# reach nothing; in a C locale the menu and its frame come out in ASCII
# and the terminal's line-drawing set; with pixels asked for inside tmux,
# the query does not end up as the pane's title.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
status_line="F1:Help F2:Goto F3:Search F5:Copy F6:Move F7:Delete F10:End & Save ESC:End Only"

# Bytes as the terminal would send them, in one write.
send_bytes() { tmux -L "$E2E_SOCKET" send-keys -H $(printf '%s' "$1" | od -An -tx1); }

# --- replies typed at the editor are dropped, the keys around them kept
e2e_restart "$dir" "$NUTRIMIX_BIN"
e2e_edit_info
e2e_wait_for "$status_line"
e2e_keys C-Home Down End
e2e_keys -l " ab"
send_bytes $'\e_Gi=31;OK\e\\'            # kitty's graphics answer
send_bytes $'\eP1$r0m\e\\'               # a status answer, once taken for Alt-P
send_bytes $'\e]11;rgb:0000/0000/0000\a' # a colour answer
send_bytes $'\e[?62;4;22c'               # device attributes
e2e_keys -l "cd"
e2e_wait_for " abcd"
e2e_keys F10
e2e_wait_for " DIRECTORY "
grep -q "FOR NUTRIMIX abcd$" "$dir/info" || fail "saved line: $(sed -n 2p "$dir/info" | cat -v)"
grep -qaF "Gi=31" "$dir/info" && fail "a reply was typed into the file"
e2e_keys Escape
e2e_quit_from_menu

# --- keys typed while the terminal is too small reach nothing
e2e_restart "$dir" "$NUTRIMIX_BIN"
e2e_edit_info
e2e_wait_for "$status_line"
cp -p "$dir/info" "$E2E_DIR/info.before"
e2e_keys C-Home Down
tmux -L "$E2E_SOCKET" resize-window -x 60 -y 20
e2e_wait_for "Please make the terminal at least 80 x 25"
e2e_keys -l "W"
e2e_keys Enter
sleep 1 # read (and dropped) while the notice shows
tmux -L "$E2E_SOCKET" resize-window -x 80 -y 25
e2e_wait_for "$status_line"
e2e_keys Escape # nothing changed: out without a question (the place is stored)
e2e_wait_for " DIRECTORY "
diff <(tail -n +2 "$dir/info") <(tail -n +2 "$E2E_DIR/info.before") >/dev/null ||
  fail "blind keys changed the text: $(diff <(tail -n +2 "$dir/info") <(tail -n +2 "$E2E_DIR/info.before") | head -5)"
e2e_keys Escape
e2e_quit_from_menu

# --- a C locale: every byte the program sends is ASCII, frames in the
# terminal's line-drawing set (script keeps what reaches the terminal)
e2e_restart "$dir" env LC_ALL=C LANG= script -q -c "$NUTRIMIX_BIN" "$E2E_DIR/typescript"
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 6
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0 in the C locale"
LC_ALL=C grep -qaP '[\x80-\xff]' "$E2E_DIR/typescript" && fail "a byte above 127 was sent in the C locale"
# smacs: Esc ( 0 for xterm, Shift Out where G1 holds the set (tmux, screen)
perl -pe 's/\e\[[0-9;]*m//g' "$E2E_DIR/typescript" | LC_ALL=C grep -qaP '(\e\(0|\x0e)lqqqq' ||
  fail "the frame is not in the line-drawing set"
e2e_screen | grep -q "HAVE A GREAT DAY" || fail "the exit screen is missing"

# --- pixels asked for inside tmux: only the attributes request goes out,
# so nothing lands in the pane's title
e2e_restart "$dir" env NUTRIMIX_PIXELS=1 "$NUTRIMIX_BIN"
e2e_wait_for "Please enter your choice 1 through 6:"
title_before=$(tmux -L "$E2E_SOCKET" display-message -p '#{pane_title}')
e2e_graph_rye_navy
e2e_wait_for "RETURN KEY TO CONTINUE GRAPHS"
sleep 0.3 # the query's answer, from tmux itself
title=$(tmux -L "$E2E_SOCKET" display-message -p '#{pane_title}')
[ "$title" = "$title_before" ] || fail "the pane's title became: $title"
e2e_screen | grep -q "Gi=31\|1;2c" && fail "the query or its answer shows on the screen"
e2e_keys e
e2e_wait_for "Enter Food 1:"
e2e_keys Escape
e2e_wait_for "SPACE BAR:RE-ENTER  ESC:END"
e2e_keys Escape
e2e_quit_from_menu
echo "terminal end-to-end: ok"
