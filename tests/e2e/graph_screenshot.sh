#!/usr/bin/env bash
# Pictures of the first graph page (rye, navy beans, groups m and d left
# out): a screenshot of the page in cells in a stock xterm under Xvfb, and
# the program's own PNG of the same page, side by side for comparison.
#   tests/e2e/graph_screenshot.sh OUT_DIR [PROGRAM] [LOCALE] [sixel]
# writes OUT_DIR/xterm-cells.png and OUT_DIR/page.png; with "sixel" the
# xterm is a VT340 and the page a sixel picture (OUT_DIR/xterm-sixel.png).
source "$(dirname "$0")/xterm_lib.sh"

out=${1:?usage: graph_screenshot.sh OUT_DIR [PROGRAM] [LOCALE]}
locale=${3:-C.UTF-8}
pixels=(NUTRIMIX_PIXELS=0)
shot=xterm-cells.png
if [ "${4:-}" = sixel ]; then
  XT_XTERM_ARGS=(-ti vt340)
  pixels=()
  shot=xterm-sixel.png
fi
xterm_pictures_setup "$out" "${2:-$(dirname "$0")/../../build-release/nutrimix}"
out=$XT_OUT
mkdir -p "$XT_DIR/png"
xterm_run "$XT_RUN" "$locale" env "${pixels[@]}" NUTRIMIX_GRAPH_DIR="$XT_DIR/png" "$XT_BIN"
xterm_wait_for "Please enter your choice 1 through 6:"
xterm_type 5
xterm_wait_for "Enter Food 1:"
xterm_type rye
xterm_keys Return
xterm_wait_for "Enter Food 2:"
xterm_type nav
xterm_keys Return
xterm_wait_for "Exclude Grp1"
xterm_type m
xterm_keys Return
xterm_type d
xterm_keys Return Return
xterm_wait_for "Exclude Grp4"
xterm_keys Return Return Return
xterm_wait_for "RETURN KEY TO CONTINUE GRAPHS"
sleep 0.5
xterm_screenshot "$out/$shot"
cp "$XT_DIR/png/tofu_rye_navy_beans.png" "$out/page.png"
xterm_type e
xterm_wait_for "Enter Food 1:"
xterm_keys Escape
xterm_wait_for "SPACE BAR:RE-ENTER"
xterm_keys Escape
xterm_wait_for "Please enter your choice 1 through 6:"
xterm_type 6
xterm_wait_exit >/dev/null
echo "wrote $out/$shot and $out/page.png"
