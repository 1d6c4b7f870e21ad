#!/usr/bin/env bash
# play.sh -- one whole game of the real program under Xvfb, seen through screenshots: Enter shows the
# maze with READY!, Gob then runs left along its start row eating the dots nearest it first, the three
# ghosts that wait in the house come out, the game left alone is lost to GAME OVER, and a fresh Enter
# starts a new game on a full maze.
# Usage: play.sh BUILD_DIR
here=$(dirname "$0")
. "$here/lib/native.sh"

deadline=150  # seconds for the whole run; a lost game normally takes about a minute
shot=$scratch/shot.png

alive() { kill -0 "$game_pid" 2>/dev/null || fail "the game exited: $(cat "$scratch/game.log")"; }
in_time() { [ "$SECONDS" -lt "$deadline" ] || fail "$1 within ${deadline} s"; }
take_shot() {
  alive
  import -window "$win" "$shot" 2>/dev/null || { sleep 0.2; import -window "$win" "$shot"; }
}

# shot_count COLOUR [CROP] [MASK]: count (lib/pixels.sh) of the latest shot.
shot_count() { count "$1" "$shot" "${2:-}" "${3:-}"; }

# Row 23 of the maze: a dot at column c is a 4 x 4 square from x 22c + 213, y 583. Prints the columns
# of 2..12 (left of Gob's start) and 15..25 (right of it) whose dot shows.
row23_dots() {
  convert "$shot" -crop 1024x4+0+583 +repage txt:- | awk -F'[,:]' '/#FFD2A5/ { lit[$1] = 1 }
    END {
      for (c = 2; c <= 25; c++) {
        if (c == 13 || c == 14) continue
        x = 22 * c + 213
        if (lit[x] || lit[x + 1] || lit[x + 2] || lit[x + 3]) printf "%d ", c
      }
    }'
}
words() { echo $#; }

wall_colour='#4187FF'
ready_colour='#FFF046'
gameover_colour='#FF5050'
text_band=1024x30+0+430  # READY! and GAME OVER sit on y 432-458
house='424,332 600,442'  # the enclosure of the ghost house, door included
house_ghosts=("SWOOP #FFA5EB" "FLANK #50F5FF" "MOPEY #FFB43C")
full_row="2 3 4 5 6 7 8 9 10 11 12 15 16 17 18 19 20 21 22 23 24 25 "

start_xvfb
open_game
sleep 1  # the title screen
press_key "$win" Return

# The maze with READY! and every dot of row 23, the three house ghosts inside the house. A press
# that a slow frame missed leaves the title screen up: press again (one game per press).
pressed=$SECONDS
while :; do
  in_time "no maze with READY! appeared"
  take_shot
  walls=$(shot_count "$wall_colour")
  [ "$walls" -gt 3000 ] && [ "$(shot_count "$ready_colour" "$text_band")" -gt 50 ] && break
  [ "$walls" -gt 3000 ] && fail "the maze showed without READY!: the countdown was missed or skipped"
  if [ $((SECONDS - pressed)) -ge 4 ]; then
    echo "Enter not taken on the title screen; pressing again"
    press_key "$win" Return
    pressed=$SECONDS
  fi
  sleep 0.1
done
cp "$shot" "$scratch/ready.png"
dots=$(row23_dots)
[ "$dots" = "$full_row" ] || fail "row 23 during READY! shows dots at columns '$dots', not '$full_row'"
for entry in "${house_ghosts[@]}"; do
  read -r name colour <<<"$entry"
  [ "$(shot_count "$colour" "177x111+424+332")" -gt 50 ] || fail "$name is not waiting in the house"
  [ "$(shot_count "$colour" "" "$house")" -eq 0 ] || fail "$name is already outside the house during READY!"
done
echo "maze shown with READY! at ${SECONDS} s"

# Gob runs left: the dots left of its start vanish, nearest first, while the right half stays.
declare -A out=()
check_ghosts() {
  local entry name colour
  for entry in "${house_ghosts[@]}"; do
    read -r name colour <<<"$entry"
    [ -n "${out[$name]:-}" ] && continue
    [ "$(shot_count "$colour" "" "$house")" -gt 20 ] && out[$name]=$SECONDS
  done
  return 0
}
shots=0
while :; do
  in_time "Gob did not eat the dots left of its start"
  take_shot
  shots=$((shots + 1))
  check_ghosts
  dots=$(row23_dots)
  left=$(awk -v d="$dots" 'BEGIN { n = split(d, a, " "); for (i = 1; i <= n; i++) if (a[i] <= 12) m = a[i]; print m + 0 }')
  # Every dot from the start out to the leftmost one missing must be gone: Gob eats them in order.
  gone_in_order=$(awk -v d="$dots" 'BEGIN { n = split(d, a, " "); hi = 1
    for (i = 1; i <= n; i++) if (a[i] <= 12) { if (a[i] != hi + 1) { print 0; exit } hi = a[i] }
    print 1 }')
  [ "$gone_in_order" = 1 ] || fail "the dots of row 23 did not vanish from the start outwards: '$dots'"
  [ "$left" = 0 ] && break
  sleep 0.05
done
right=$(words $dots)
[ "$right" -ge 9 ] || fail "the right half of row 23 lost its dots too: '$dots'"
echo "dots 2-12 of row 23 eaten by ${SECONDS} s (${shots} shots), ${right} of 11 on the right remain"

# Left alone in the corner, Gob is caught three times; meanwhile the house ghosts come out.
while :; do
  in_time "the game did not end in GAME OVER"
  take_shot
  check_ghosts
  [ "$(shot_count "$gameover_colour" "$text_band")" -gt 50 ] && break
  sleep 0.3
done
cp "$shot" "$scratch/gameover.png"
echo "GAME OVER at ${SECONDS} s"
for entry in "${house_ghosts[@]}"; do
  read -r name _ <<<"$entry"
  [ -n "${out[$name]:-}" ] || fail "$name was never seen outside the house"
  echo "$name seen outside the house at ${out[$name]} s"
done

# A fresh press starts a new game: READY! again, GAME OVER gone and the maze full.
press_key "$win" Return
pressed=$SECONDS
while :; do
  in_time "a fresh Enter did not start a new game"
  take_shot
  [ "$(shot_count "$ready_colour" "$text_band")" -gt 50 ] && break
  if [ $((SECONDS - pressed)) -ge 4 ] && [ "$(shot_count "$gameover_colour" "$text_band")" -gt 50 ]; then
    echo "Enter not taken on the game-over screen; pressing again"
    press_key "$win" Return
    pressed=$SECONDS
  fi
  sleep 0.1
done
[ "$(shot_count "$gameover_colour" "$text_band")" -eq 0 ] || fail "GAME OVER still shows in the new game"
dots=$(row23_dots)
[ "$dots" = "$full_row" ] || fail "the new game's row 23 shows dots at columns '$dots', not '$full_row'"
echo "new game with READY! and a full maze at ${SECONDS} s"

end_game "$win" 10
echo "PASS play"
