#!/usr/bin/env bash
# Wide and combined characters on a real terminal: a Pantry file in
# Japanese, with emoji, a ZWJ family, a flag and an accent written as a
# combining mark shows them as themselves, the right frame in column 79 on
# every row; Right and Backspace go over a whole character; the file list
# shows a Japanese name in its column.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
family=$'\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466'
printf '20   \r\n日本語のレシピ|end\r\nemoji 🍅🥑 tomato\r\nfamily %s here\r\nflag 🇯🇵 here\r\ncafe\xcc\x81 with accent\r\n' \
  "$family" >"$dir/RECIPES"
cp "$dir/RECIPES" "$dir/日本語のレシピ"

# Cells of a captured row: its display width, with an emoji ZWJ sequence
# (which terminals keep in one wide cell, or drop parts of) as two cells.
cells() {
  LC_ALL=C sed -E 's/(\xF0\x9F[\x80-\xBF][\x80-\xBF]\xE2\x80\x8D)+(\xF0\x9F[\x80-\xBF][\x80-\xBF])?/XX/g' |
    LC_ALL=C.UTF-8 wc -L
}

e2e_start "$dir" "$NUTRIMIX_BIN"
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 4
e2e_wait_for " DIRECTORY "
e2e_screen | grep -q "│ 日本語のレシピ  *│" || fail "the Japanese name is not in its column"
e2e_keys R E C Enter
e2e_wait_for "日本語のレシピ|end"
for want in "emoji 🍅🥑 tomato" "flag 🇯🇵 here" $'cafe\xcc\x81 with accent'; do
  e2e_screen | grep -qF -- "$want" || fail "not shown as itself: $want"
done
for ((r = 0; r < 24; r++)); do
  row=$(e2e_row "$r")
  [ "$(printf '%s\n' "$row" | cells)" = 80 ] || fail "row $r is not 80 cells: |$row|"
  case "$row" in *│ | *┐ | *┘) ;; *) fail "row $r does not end with the frame: |$row|" ;; esac
done

# On the emoji line, eight steps right from its start are after 🥑, in
# column 11; Backspace takes 🥑 whole, and the column is 9.
e2e_keys Down Home Right Right Right Right Right Right Right Right
e2e_wait_for "Line 3  Col 11 "
e2e_keys BSpace
e2e_wait_for "emoji 🍅 tomato"
e2e_wait_for "Line 3  Col 9 "
e2e_keys Escape
e2e_wait_for "end without saving?"
e2e_keys y
e2e_wait_for " DIRECTORY "
e2e_keys Escape
e2e_quit_from_menu
grep -qF "emoji 🍅🥑 tomato" "$dir/RECIPES" || fail "the text changed though it was not saved"
echo "wide characters ok"
