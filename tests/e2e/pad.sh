#!/usr/bin/env bash
# pad.sh -- the real game under Xvfb steered by game pads alone: SDL's virtual pads (preloaded by
# lib/virtual_pad.c) are plugged in while the title screen shows, A starts a game, the d-pad of one
# pad and the stick of a second turn Gob, inside its dead zone the stick does nothing, the pads are
# pulled out again, and the game ends with Escape as ever.
# Usage: pad.sh BUILD_DIR
here=$(dirname "$0")
. "$here/lib/native.sh"

shim=$build/libgobrun_virtual_pad.so
[ -f "$shim" ] || fail "no $shim"
fifo=$scratch/pad
mkfifo "$fifo"
shot=$scratch/shot.png
ready_colour='#FFF046'
gob_colour='#FFEB28'
text_band=1024x30+0+430
maze=616x682+204+68  # the maze, without the lives shown below it

# The SDL_GameControllerButton and SDL_GameControllerAxis values.
A=0
DPAD_RIGHT=14
LEFTX=0

send() { echo "$*" >"$fifo"; }
take_shot() {
  kill -0 "$game_pid" 2>/dev/null || fail "the game exited: $(cat "$scratch/game.log")"
  import -window "$win" "$shot" 2>/dev/null || { sleep 0.2; import -window "$win" "$shot"; }
}
# Gob's centre across: the middle of the box of its colour in the maze.
gob_x() {
  take_shot
  convert "$shot" -crop "$maze" +repage -fill black +opaque "$gob_colour" -fill white -opaque "$gob_colour" \
    -format '%@' info: | awk -F'[x+]' '$1 > 0 { print $3 + $1 / 2 + 204 }'
}
# wait_for SECONDS COMMAND...: polls until COMMAND succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
ready_shows() { take_shot; [ "$(count "$ready_colour" "$shot" "$text_band")" -gt 50 ]; }
ready_gone() { take_shot; [ "$(count "$ready_colour" "$shot" "$text_band")" -eq 0 ]; }

start_xvfb
open_game SDL_AUDIODRIVER=dummy LD_PRELOAD="$shim" GOBRUN_TEST_PAD_FIFO="$fifo"
xdotool windowfocus --sync "$win"
sleep 1  # the title screen

# Plugged in while the game runs; a pad the game has not opened would change nothing below.
send plug
send plug
wait_for 5 grep -q 'pad 1 plugged, a game controller: yes' "$scratch/game.log" ||
  fail "the virtual pads were not plugged in: $(cat "$scratch/game.log")"
send button 0 $A 1
sleep 0.3
send button 0 $A 0
wait_for 5 ready_shows || fail "A on the first pad did not start a game"
echo "A started a game"
wait_for 8 ready_gone || fail "play did not begin"

# Gob heads left by itself; the first pad's d-pad turns it right.
x0=$(gob_x)
send button 0 $DPAD_RIGHT 1
sleep 0.7
x1=$(gob_x)
send button 0 $DPAD_RIGHT 0
awk -v a="$x0" -v b="$x1" 'BEGIN { exit !(b > a + 30) }' || fail "the d-pad did not turn Gob right (x $x0 -> $x1)"
echo "the d-pad turned Gob right: x $x0 -> $x1"

# The second pad's stick: a quarter of the way left is inside the dead zone, nine tenths turns Gob.
send axis 1 $LEFTX -8000
sleep 0.5
x2=$(gob_x)
sleep 0.3
x3=$(gob_x)
awk -v a="$x2" -v b="$x3" 'BEGIN { exit !(b > a) }' || fail "the stick inside its dead zone steered Gob (x $x2 -> $x3)"
send axis 1 $LEFTX -29500
sleep 0.7
x4=$(gob_x)
send axis 1 $LEFTX 0
awk -v a="$x3" -v b="$x4" 'BEGIN { exit !(b < a - 30) }' || fail "the second pad's stick did not turn Gob left (x $x3 -> $x4)"
echo "inside its dead zone the stick let Gob run on (x $x2 -> $x3); past it, it turned Gob left (x $x3 -> $x4)"

send unplug 0
send unplug 1
wait_for 5 grep -q 'pad 1 unplugged' "$scratch/game.log" || fail "the pads were not pulled out"
sleep 0.3
grep -q 'cannot' "$scratch/game.log" && fail "the virtual pads went wrong: $(cat "$scratch/game.log")"
end_game "$win" 10
echo "PASS pad"
