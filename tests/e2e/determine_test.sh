#!/usr/bin/env bash
# Determine Foods and List Foods on a real terminal with real time: rye and
# navy beans without meat and dairy listed slowly to the prompt, the entry
# again, back at the menu; the grains listed, then 'e' back at the menu.
source "$(dirname "$0")/lib.sh"

dir=$(e2e_data_dir)
e2e_start "$dir" "$NUTRIMIX_BIN"
e2e_wait_for "Please enter your choice 1 through 6:"

frame_row() { printf '│%-78s│' "$1"; }   # a row inside a full-screen frame
inner_row() { printf '││%-76s││' "$1"; } # a row of a window inside window 9
box_row() { printf '  %-37s  %-37s' "$1" "$2"; } # a row of both entry boxes

# --- Determine Foods: the entry screen over the abbreviation list
e2e_keys 3
e2e_wait_for "Enter Food 1:"
e2e_expect_row 1 "$(box_row ' Enter Food 1:' '')"
e2e_expect_row 6 "   Type foods as shown with 3 letter abbreviation shown by CAPS; Esc ends"
e2e_expect_row 7 " $(printf -- '-%.0s' {1..76})"
e2e_expect_row 8 " FISH:  CLAms   COD   FLOunder   HADdock    HERring   LOBster   MACkerel"
e2e_expect_row 23 "        PiSTachio_nuts   SESame_seeds   SUNflower_seeds"

e2e_keys r y e Enter
e2e_wait_for "Enter Food 2:"
e2e_expect_row 1 "$(box_row ' Enter Food 1:  rye' ' Enter Food 2:')"
e2e_keys n a v Enter M Enter d Enter Enter
e2e_wait_for "Exclude Grp4"
e2e_expect_row 1 "$(box_row ' Enter Food 1:  rye' ' Enter Food 2:  navy beans')"
e2e_expect_row 2 "$(box_row ' Exclude Grp1 (m,d,l,g,v,s,a,n): M' ' Exclude Grp4 (m,d,l,g,v,s,a,n):')"
start=$(date +%s%N)
e2e_keys Enter Enter Enter
e2e_wait_for " Third Food Choices "
e2e_wait_for "SPACE BAR:RE-ENTER  ESC:END" 30
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
# 14 rows, 0.45 s before each.
((elapsed_ms >= 6300)) || fail "the list took only $elapsed_ms ms"

e2e_expect_row 0 "┌  FOOD            GRP PROTgm CALORIES SODIUMmg CHOLmg PRO EF P/S-ratio FIBRgm─┐"
e2e_expect_row 2 "$(inner_row ' rye              g    4.0     192       0       0     1.0       na     3')"
e2e_expect_row 5 "$(inner_row ' navy beans       l   11.0     442       1       0     3.5       na     9')"
rows=(
  " navy beans       l   17.0     692       2       0    10.0       na    15"
  " white bean       l   17.0     598       1       0    10.0       na    15"
  " sunflower seeds  n   16.0     602       1       0     3.5      6.0    10"
  " brazil nuts      n   14.0     618       2       0     4.5      1.5    11"
  " rye              g   16.0     634       1       0     4.5       na    12"
  " spaghetti        g   15.0     592       3       0     5.5       na    10"
  " wheat germ       a   14.0     480       1       0     8.0       na    10"
  " wheat bran       g   12.9     464       2       0     4.5       na    13"
  " lima beans       s   16.5     518       2       0    12.5       na    13"
  " corn             s   15.5     553       2       0     7.5       na    13"
  " mushrooms        v   14.0     470      16       0     6.5       na    10"
  " cauliflower      v   13.8     474      16       0    11.5       na    11"
  " spinach          v   13.5     469     101       0     6.0       na    12"
  ""
  "  SPACE BAR:RE-ENTER  ESC:END"
)
for k in "${!rows[@]}"; do e2e_expect_row $((8 + k)) "$(inner_row "${rows[$k]}")"; done

# Any key but Esc: the entry again with both boxes empty; Esc there, Esc at the prompt.
e2e_keys Space
e2e_wait_for "Enter Food 1:"
e2e_expect_row 1 "$(box_row ' Enter Food 1:' '')"
e2e_expect_row 2 "$(box_row '' '')"
e2e_keys Escape
e2e_wait_for "SPACE BAR:RE-ENTER  ESC:END"
e2e_expect_row 2 "$(box_row '  SPACE BAR:RE-ENTER  ESC:END' '')"
e2e_keys Escape
e2e_wait_for "Please enter your choice 1 through 6:"

# --- List Foods: the grains, then 'e'
e2e_keys 2
e2e_wait_for "SCREEN DESCRIPTION:"
e2e_expect_row 0 "┌ Food                Description and Amounts                  Group   Grams   ┐"
e2e_expect_row 21 "$(frame_row '     ENTER ONE FOOD GROUP TO LIST (m, v, g, d, l, n, s, a):')"
e2e_keys g Enter
e2e_wait_for "PRESS 'e' to END; PRESS SPACE BAR TO CONTINUE"
e2e_expect_row 1 "$(frame_row '')"
e2e_expect_row 2 "$(frame_row ' rye               whole grain, 1/3 c (55-60g)                   g     4.0')"
e2e_expect_row 3 "$(frame_row ' spaghetti         or macaroni,cooked tender,1 c(140-150g)       g     3.0')"
e2e_expect_row 4 "$(frame_row ' wheat bran        crude, 2 round tbsp (10g)                     g     0.9')"
e2e_expect_row 5 "$(frame_row '')"
e2e_expect_row 6 "$(frame_row "  PRESS 'e' to END; PRESS SPACE BAR TO CONTINUE")"
e2e_keys e
e2e_wait_for "Please enter your choice 1 through 6:"

e2e_keys 6
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0 after 6"
e2e_expect_modes_restored

# --- Ctrl-S holds the list in real time; Ctrl-C in the list ends with status 0
e2e_restart "$dir" "$NUTRIMIX_BIN"
e2e_wait_for "Please enter your choice 1 through 6:"
e2e_keys 3
e2e_wait_for "Enter Food 1:"
e2e_keys r y e Enter n a v Enter Enter Enter Enter Enter Enter Enter
e2e_wait_for " lobster " 10
e2e_keys C-s
e2e_wait_still
e2e_screen | grep -qF "SPACE BAR:RE-ENTER" && fail "Ctrl-S did not hold the list"
held=$(e2e_screen)
sleep 1.5
[ "$(e2e_screen)" = "$held" ] || fail "Ctrl-S did not hold the list"
e2e_keys x # only resumes
e2e_wait_for " egg " 10
e2e_keys C-c
[ "$(e2e_wait_exit)" = 0 ] || fail "exit status not 0 after Ctrl-C in the list"
e2e_expect_modes_restored

echo "determine end-to-end: ok"
