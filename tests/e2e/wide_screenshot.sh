#!/usr/bin/env bash
# A picture of a Pantry file of wide and combined characters in the editor,
# in a stock xterm under Xvfb (its font falls back to Unifont, of
# fonts-unifont, for what DejaVu Sans Mono lacks):
#   tests/e2e/wide_screenshot.sh OUT_DIR [PROGRAM]
# writes OUT_DIR/xterm-wide.png.
source "$(dirname "$0")/xterm_lib.sh"

out=${1:?usage: wide_screenshot.sh OUT_DIR [PROGRAM]}
xterm_pictures_setup "$out" "${2:-$(dirname "$0")/../../build-release/nutrimix}"
out=$XT_OUT
family=$'\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466'
printf '20   \r\n日本語のレシピ|end\r\nemoji 🍅🥑 tomato\r\nfamily %s here\r\nflag 🇯🇵 here\r\ncafe\xcc\x81 with accent\r\n한국어 요리법\r\n' \
  "$family" >"$XT_RUN/RECIPES"
xterm_run "$XT_RUN" C.UTF-8 "$XT_BIN"
xterm_wait_for "Please enter your choice 1 through 6:"
xterm_type 4
xterm_wait_for " DIRECTORY "
xterm_type REC
xterm_keys Return
xterm_wait_for "ESC:End Only"
sleep 0.5
xterm_screenshot "$out/xterm-wide.png"
xterm_keys Escape
xterm_wait_for " DIRECTORY "
xterm_keys Escape
xterm_wait_for "Please enter your choice 1 through 6:"
xterm_type 6
xterm_wait_exit >/dev/null
echo "wrote $out/xterm-wide.png"
