#!/usr/bin/env bash
# The program in a real xterm with its stock resources, under Xvfb: Alt-P
# typed with xdotool opens the printer and log switch (seen by its effect,
# the log echo's file), Alt-F1 3 in the editor shows the date and time, in
# a UTF-8 and in a C locale; xterm's metaSendsEscape mode is back to what
# it was afterwards.
# Skips (status 77) only when Xvfb cannot run here, never under CI
# (NUTRIMIX_REQUIRE_X=1).
source "$(dirname "$0")/xterm_lib.sh"

if ! xterm_start_display; then
  [ "${NUTRIMIX_REQUIRE_X:-0}" = 1 ] && xterm_fail "Xvfb cannot run, and this run requires it"
  echo "SKIP: Xvfb cannot run here" >&2
  exit 77
fi

dir="$XT_DIR/run"
mkdir -p "$dir"
cp -pr "$NUTRIMIX_DATA"/. "$dir/"

for locale in C.UTF-8 C; do
  log="$XT_DIR/echo-$locale.log"
  xterm_run "$dir" "$locale" env NUTRIMIX_LOG_FILE="$log" NUTRIMIX_PRINT_COMMAND=true "$NUTRIMIX_BIN"
  xterm_wait_for "Please enter your choice 1 through 6:"
  xterm_keys alt+p
  xterm_wait_for "PRINTER LOG"
  xterm_keys Down Return Escape # the log line, switched on, and back
  for ((i = 0; i < 100; i++)); do [ -f "$log" ] && break || sleep 0.05; done
  [ -f "$log" ] || xterm_fail "$locale: Alt-P did not open the switch window (no log file)"
  xterm_type 7 # an invalid choice: its message goes to the log too
  for ((i = 0; i < 100; i++)); do
    grep -qF "Please enter a number from 1 to 6" "$log" && break
    sleep 0.05
  done
  grep -qF "Please enter a number from 1 to 6" "$log" || xterm_fail "$locale: nothing echoed to the log"
  xterm_keys space
  xterm_type 4
  xterm_wait_for " DIRECTORY "
  xterm_keys Return
  xterm_wait_for "F10:End & Save"
  xterm_keys alt+F1
  xterm_type 3 # the user menu's third entry
  xterm_wait_for "The date is"
  xterm_keys space Escape Escape # the editor, the file list, back at the menu
  xterm_type 6
  [ "$(xterm_wait_exit)" = 0 ] || xterm_fail "$locale: exit status not 0"
  for ((i = 0; i < 60; i++)); do [ -s "$XT_DIR/meta_mode" ] && break || sleep 0.05; done
  mode=$(cat "$XT_DIR/meta_mode")
  [ "$mode" = '[?1036;2$' ] || xterm_fail "$locale: metaSendsEscape not put back (DECRQM: $mode)"
  if [ "$locale" = C ] && LC_ALL=C grep -qaP '[\x80-\xff]' "$XT_DIR/xterm.log"; then
    xterm_fail "C locale: a byte above 127 was sent"
  fi
  xterm_stop
done
echo "xterm end-to-end: ok"
