#!/usr/bin/env bash
# The program on a real terminal: the menu exact, an invalid key, the exit
# screen left on view with status 0, Ctrl-C at the menu, either
# configuration file missing, a run-time error at start-up, a dumb terminal; the
# terminal modes given back after each.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)


blank_row="│$(printf ' %.0s' {1..78})│"
menu_row() { # menu_row TEXT: TEXT from column 16, inside the frame
  printf '│%-78s│' "$(printf '%15s%s' '' "$1")"
}
expect_menu() {
  e2e_expect_row 0 "┌$(printf '─%.0s' {1..33}) PLATEWISE $(printf '─%.0s' {1..34})┐"
  local r
  for r in 1 2 3 4 5 7 14 16 17 18 19 20 21 22 23; do e2e_expect_row $r "$blank_row"; done
  e2e_expect_row 6 "$(menu_row '                Version  5.0')"
  e2e_expect_row 8 "$(menu_row '            1. List Instructions')"
  e2e_expect_row 9 "$(menu_row '            2. List Foods')"
  e2e_expect_row 10 "$(menu_row '            3. Determine Foods')"
  e2e_expect_row 11 "$(menu_row '            4. The Pantry')"
  e2e_expect_row 12 "$(menu_row '            5. Graph Foods')"
  e2e_expect_row 13 "$(menu_row '            6. Return to DOS')"
  e2e_expect_row 15 "$(menu_row '    Please enter your choice 1 through 6:')"
  e2e_expect_row 24 "└$(printf '─%.0s' {1..78})┘"
}
cursor() { tmux -L "$E2E_SOCKET" display-message -p '#{cursor_y},#{cursor_x}'; }

# --- the menu, an invalid key, then 6
e2e_restart "$dir" "$NUTRIMIX_BIN"
e2e_wait_for "Please enter your choice 1 through 6:"
expect_menu
[ "$(cursor)" = "15,58" ] || fail "cursor at $(cursor), not after the prompt"

e2e_keys x
e2e_wait_for "Please enter a number from 1 to 6"
e2e_expect_row 18 "$(menu_row 'Press the SPACE BAR to continue')"
e2e_expect_row 15 "$(menu_row '    Please enter your choice 1 through 6:')" # no echo
e2e_keys Space
for ((i = 0; i < 100; i++)); do
  e2e_screen | grep -q "Please enter a number" || break
  sleep 0.05
done
expect_menu

e2e_keys 6
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0 after 6"
e2e_expect_modes_restored
# The farewell stays on view after the program has ended.
e2e_expect_row 0 "┌$(printf '─%.0s' {1..33}) PLATEWISE $(printf '─%.0s' {1..34})┐"
e2e_expect_row 11 "│$(printf '%29s%-49s' '' 'HAVE A GREAT DAY!')│"
e2e_expect_row 13 "│$(printf '%31s%-47s' '' ' BON APPETIT')│"
e2e_expect_row 18 "│$(printf '%11s%-67s' '' "Enter 'cls' (clearscreen) below to get back to normal")│"
e2e_expect_row 8 "$blank_row"
[ "$(cursor)" = "22,78" ] || fail "cursor at $(cursor) after the end, not at row 21, column 77 of the main window"

# --- Ctrl-C at the menu
e2e_restart "$dir" "$NUTRIMIX_BIN"
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys C-c
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0 after Ctrl-C"
e2e_expect_modes_restored

# --- no colorcfg.dat, then no headcfg.dat: its screen word for word on the
# plain screen, one key, status 0
colour_screen=(
  "ERROR - Use the Dos 'Dir' command to examine your directories."
  "File 'colorcfg.dat' must be in the same directory as 'nutrimix.exe' and is not"
  "or 'colorcfg.dat' has corrupted data; restore file from backup and rerun."
  ""
  "If you just have the file in the wrong directory use the copy command"
  "to copy the 'colorcfg.dat' to the same directory as 'nutrimix.exe'"
  ""
  "Also if you only use one floppy (360K or larger) drive to run the system"
  "and have Pantry files on a different disk than 'nutrimix.exe', then"
  "you need to put 'colorcfg.dat', 'headcfg.dat', 'errmsg.err', and "
  "'food.hlp on each added disk as well as the main system disk - use the"
  "dos copy command.  Then rerun the program to establish colors and"
  "defaults.  Also make sure 'headcfg.dat' has at least 15 lines in it"
  "since the program reads in and expects to have 15 lines each with a"
  "return in it"
  ""
  "PRESS THE SPACE BAR TO RETURN TO DOS AND MAKE CORRECTIONS"
)
heading_screen=("${colour_screen[@]}")
heading_screen[0]="ERROR- Use the Dos 'Dir' command to examine your directories."
heading_screen[1]="File 'headcfg.dat' must be in the same directory as 'nutrimix.exe' and is not"
heading_screen[2]="or 'headcfg.dat' has corrupted data; restore file from backup or run again."
heading_screen[5]="to copy the 'headcfg.dat' to the same directory as 'nutrimix.exe'"
for file in colorcfg.dat headcfg.dat; do
  missing=$E2E_DIR/no-$file
  mkdir -p "$missing"
  cp "$dir/colorcfg.dat" "$dir/headcfg.dat" "$dir/ERRMSG.ERR" "$missing/"
  rm "$missing/$file"
  if [ $file = colorcfg.dat ]; then want=("${colour_screen[@]}"); else want=("${heading_screen[@]}"); fi
  e2e_restart "$missing" "$NUTRIMIX_BIN"
  e2e_wait_for "PRESS THE SPACE BAR TO RETURN TO DOS AND MAKE CORRECTIONS"
  e2e_expect_row 0 ""
  e2e_expect_row 1 ""
  for ((i = 0; i < 17; i++)); do e2e_expect_row $((i + 2)) "${want[$i]}"; done
  [ "$(cursor)" = "18,57" ] || fail "cursor at $(cursor), not after the last line"
  e2e_keys Space
  [ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0 after the screen for a missing $file"
  e2e_expect_modes_restored
done

# --- a run-time error at start-up: the report, one key, status 0 and a notice
broken=$E2E_DIR/broken
mkdir -p "$broken"
cp "$dir/headcfg.dat" "$dir/ERRMSG.ERR" "$broken/"
ln -s /proc/self/mem "$broken/colorcfg.dat" # every read of it fails
e2e_restart "$broken" "$NUTRIMIX_BIN"
e2e_wait_for "7030 Read fault"
e2e_keys Space
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0 after a start-up error"
e2e_expect_modes_restored
e2e_wait_for "nutrimix: terminated unsuccessfully (run-time error 7030 at start-up)"

# --- a dumb terminal: a message and status 1, the terminal untouched
e2e_restart "$dir" env TERM=dumb "$NUTRIMIX_BIN"
[ "$(e2e_wait_exit)" = 1 ] || fail "exit status not 1 on a dumb terminal"
e2e_expect_modes_restored
e2e_screen | grep -qxF "nutrimix needs a full-screen terminal; TERM=dumb cannot show one." ||
  fail "no message on a dumb terminal"

echo "app end-to-end: ok"
