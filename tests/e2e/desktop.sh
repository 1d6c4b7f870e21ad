#!/usr/bin/env bash
# desktop.sh -- what the desktop sees of the real game under Xvfb: the splash named GobRun, typed a
# splash and kept off the taskbar; the game window's class the desktop entry's ID, as its
# StartupWMClass says; the icon in every size; a least size of 320 x 240. Then on a French
# keyboard the key in W's place (Z) steers Gob up, as W does on an English one.
# Usage: desktop.sh BUILD_DIR
here=$(dirname "$0")
. "$here/lib/native.sh"
id=io.github.gobrun.gobrun
entry=$here/../../resources/$id.desktop

# prop ID NAME: the value of one property, as xprop prints it after "NAME(TYPE) = ".
prop() { xprop -id "$1" "$2" | sed 's/^[^=]*= //'; }

start_xvfb
launch_game SDL_AUDIODRIVER=dummy
splash=$(wait_size 960 540 30) || fail "no splash window appeared: $(cat "$scratch/game.log")"
[ "$(prop "$splash" WM_NAME)" = '"GobRun"' ] || fail "the splash is named $(prop "$splash" WM_NAME)"
[ "$(prop "$splash" _NET_WM_WINDOW_TYPE)" = _NET_WM_WINDOW_TYPE_SPLASH ] ||
  fail "the splash's window type is $(prop "$splash" _NET_WM_WINDOW_TYPE)"
prop "$splash" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "the splash is not kept off the taskbar"
echo "splash: named GobRun, $(prop "$splash" _NET_WM_WINDOW_TYPE), $(prop "$splash" _NET_WM_STATE)"
press_key "$splash" Return

win=$(wait_window '^GobRun$' 15) || fail "the game window did not open: $(cat "$scratch/game.log")"
class=$(prop "$win" WM_CLASS)
wmclass=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$wmclass" = "$id" ] || fail "the desktop entry's StartupWMClass is '$wmclass', not $id"
case "$class" in *", \"$id\"") ;; *) fail "the game window's class is $class, not $id" ;; esac
[ "$(prop "$win" _NET_WM_WINDOW_TYPE)" = _NET_WM_WINDOW_TYPE_NORMAL ] || fail "the game window is not a normal window"
! prop "$win" _NET_WM_STATE | grep -q SKIP_TASKBAR || fail "the game window is kept off the taskbar"
sizes=$(xprop -len 4000000 -id "$win" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | grep -o '[0-9]* x' | tr -d ' x' |
  sort -n | tr '\n' ' ')
[ "$sizes" = "16 24 32 48 64 128 256 " ] || fail "the window icon comes in sizes '$sizes', not 16 to 256"
xprop -id "$win" WM_NORMAL_HINTS | grep -q 'minimum size: 320 by 240' ||
  fail "no least size of 320 x 240: $(xprop -id "$win" WM_NORMAL_HINTS)"
echo "game window: class $class, icons $sizes, least size 320 x 240"
end_game "$win" 20

# ---- A French keyboard: Z sits where W does on an English one. Held through the READY!
# countdown, it steers Gob up at the first turning left of its start (column 6 of row 23): the dot
# of row 22 above that turning goes, while the dots of row 23 beyond it (columns 2-5) stay.
# This Xvfb (21.1.7) takes no new layout from setxkbmap (it reports success and keeps its US
# keys), so it is given a French one from the start: its own copy of the layouts, with the French
# one in the place of the default. xdotool then types z with the key in W's place.
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
cp -r /usr/share/X11/xkb "$scratch/xkb"
cp "$scratch/xkb/symbols/fr" "$scratch/xkb/symbols/us"
start_xvfb -xkbdir "$scratch/xkb"
setxkbmap -layout fr 2>/dev/null || true  # for an X server that does take it
keysym=$(xkbcomp "$DISPLAY" - 2>/dev/null | sed -n '/key <AD02> {/,/};/s/.*symbols\[Group1\]= \[ *\([^, ]*\).*/\1/p')
[ "$keysym" = z ] || fail "the French layout did not take: the key in W's place gives '$keysym'"
shot=$scratch/shot.png
dot() {  # dot COLUMN ROW: whether the dot of that tile shows in the latest shot
  [ "$(count '#FFD2A5' "$shot" "4x4+$((22 * $1 + 213))+$((22 * $2 + 77))")" -gt 0 ]
}
launch_game SDL_AUDIODRIVER=dummy
splash=$(wait_size 960 540 30) || fail "no splash window appeared the second time"
press_key "$splash" Return
win=$(wait_window '^GobRun$' 15) || fail "the game window did not open the second time"
sleep 0.5
press_key "$win" Return
# The maze shows with READY!; a press that a slow frame missed leaves the title up: press again.
pressed=$SECONDS
deadline=$((SECONDS + 30))
until import -window "$win" "$shot" && [ "$(count '#4187FF' "$shot")" -gt 3000 ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "Enter did not start a game"
  [ $((SECONDS - pressed)) -lt 4 ] || { press_key "$win" Return; pressed=$SECONDS; }
  sleep 0.1
done
xdotool keydown z
deadline=$((SECONDS + 30))
while :; do
  [ "$SECONDS" -lt "$deadline" ] || { xdotool keyup z; fail "Gob did not turn up at column 6 within 30 s"; }
  import -window "$win" "$shot"
  if ! dot 5 23; then
    xdotool keyup z
    fail "Gob ran on left past the turning: the French Z (W's place) did not steer it up"
  fi
  dot 6 22 || break
  sleep 0.1
done
xdotool keyup z
dot 2 23 && dot 3 23 && dot 4 23 || fail "row 23 lost dots left of the turning"
echo "French layout: Z (in W's place) steered Gob up at column 6"
end_game "$win" 20
echo "PASS desktop"
