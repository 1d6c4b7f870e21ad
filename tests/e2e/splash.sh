#!/usr/bin/env bash
# splash.sh -- the real splash under Xvfb: a frameless, always-on-top, centred 960 x 540 window at
# start with the picture and the title line in the band y 489-525, unmoved by other keys, gone
# after about 3 s and followed by the 1024 x 768 game window; a click at about 100 ms opens the
# game window at once. Both windows carry the game's icon; the game runs installed.
# Usage: splash.sh BUILD_DIR
here=$(dirname "$0")
. "$here/lib/native.sh"

# Installed as a desktop would have it; the game runs from there, with a red splash.png beside it
# that must never show, since the picture compiled into the program comes first.
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in games/gobrun share/applications/io.github.gobrun.gobrun.desktop; do [ -f "$prefix/$f" ] || fail "install left out $f"; done
for n in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${n}x${n}/apps/io.github.gobrun.gobrun.png
  [ "$(identify -format '%w %h %[channels]' "$icon" 2>/dev/null)" = "$n $n srgba" ] ||
    fail "no ${n} x ${n} icon with alpha installed"
done
grep -qx 'Icon=io.github.gobrun.gobrun' "$prefix/share/applications/io.github.gobrun.gobrun.desktop" || fail "the desktop entry names no icon"
game=$prefix/games/gobrun
convert -size 64x36 xc:red "$prefix/games/splash.png"

start_game() { launch_game SDL_AUDIODRIVER=dummy; }
stop_game() {
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}
# The icon is set right after the window is made; on a loaded machine the property can show up a
# moment after the window itself, so give it a few seconds before calling it missing.
has_icon() {
  local i
  for i in $(seq 30); do
    xprop -id "$1" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (64 x 64)' && return 0
    sleep 0.1
  done
  return 1
}

start_xvfb
# With no window manager the atom for frame hints does not exist and SDL would skip them; making it
# lets the test see what each window asks for (flags 0x2: decorations given, then 0 none or 1 all).
# The server forgets its atoms whenever its last client leaves, so a quiet client stays connected.
xprop -root -spy _MOTIF_WM_HINTS >/dev/null 2>&1 &
spy_pid=$!
trap 'kill "$spy_pid" 2>/dev/null; cleanup' EXIT
xprop -root -f _MOTIF_WM_HINTS 32c -set _MOTIF_WM_HINTS 0

# ---- Left alone: the splash, then after about 3 s the game window.
start_game
splash=$(wait_size 960 540 30) || fail "no 960 x 540 splash window appeared"
shown=$(now)
xprop -id "$splash" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x0,' || fail "the splash asks for a frame"
xprop -id "$splash" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the splash is not always on top"
has_icon "$splash" || fail "the splash has no icon"
pos=$(xdotool getwindowgeometry "$splash" | awk '/Position/ { print $2 }')
[ "$pos" = "480,330" ] || fail "the splash is at $pos, not centred on the 1920 x 1200 screen"
sleep 0.5
import -window "$splash" "$scratch/splash.png"
# Keys other than Enter, Escape and Space leave it up.
xdotool windowfocus --sync "$splash"
xdotool key a Left Tab

# The screenshot is looked at only once the splash has gone, so slow image work cannot delay
# noticing that it closed.
deadline=$((SECONDS + 15))
while visible "$splash"; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the splash did not close"
  sleep 0.02
done
gone=$(now)
win=$(wait_window '^GobRun$' 15) || fail "the game window did not open after the splash"
opened=$(now)
read -r w h < <(window_size "$win")
[ "$w" = 1024 ] && [ "$h" = 768 ] || fail "game window is ${w}x${h}, not 1024x768"
has_icon "$win" || fail "the game window has no icon"
xprop -id "$win" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x0, 0x1,' || fail "the game window has no frame"
up=$(elapsed "$shown" "$gone")
echo "splash up for ${up} s, game window $(elapsed "$gone" "$opened") s later"
# Seen from outside: shown a little after it was built, noticed gone a little after it closed.
awk -v s="$up" 'BEGIN { exit !(s > 2.4 && s < 4.0) }' || fail "the splash stayed ${up} s, not about 3"
stop_game

# The picture: the maze's blue walls fill the right part of the window above the band.
blue=$(convert "$scratch/splash.png" -crop 480x470+480+0 +repage -fuzz 25% -fill white -opaque '#1E64FF' \
  -fill black +opaque white -format '%[fx:mean]' info:)
awk -v m="$blue" 'BEGIN { exit !(m > 0.01) }' || fail "the picture is not shown (blue share $blue)"
red=$(convert "$scratch/splash.png" -fuzz 10% -fill white -opaque red -fill black +opaque white -format '%[fx:mean]' info:)
awk -v m="$red" 'BEGIN { exit !(m < 0.001) }' || fail "the splash.png beside the program was shown"
# The title line: the text's light cyan lies only in the band, centred on the window.
read -r tl tt tr tb < <(convert "$scratch/splash.png" -crop 960x70+0+470 +repage -fuzz 12% -fill white \
  -opaque '#5AF5FF' -fill black +opaque white -threshold 50% -format '%@' info: |
  awk -F'[x+]' '{ print $3, $4 + 470, $3 + $1, $4 + 470 + $2 }')
echo "title line at ($tl, $tt)-($tr, $tb)"
[ "$tt" -ge 489 ] && [ "$tb" -le 525 ] || fail "the title line leaves the band y 489-525"
[ "$tl" -ge 20 ] && [ "$tr" -le 940 ] && [ $(((tl + tr) / 2 - 480)) -ge -3 ] && [ $(((tl + tr) / 2 - 480)) -le 3 ] ||
  fail "the title line is not centred between x 20 and 940"
[ $((tr - tl)) -gt 150 ] || fail "the title line is too short to be the whole text"

# ---- A click at about 100 ms: the game window opens at once.
start_game
splash=$(wait_size 960 540 30) || fail "no splash window appeared the second time"
sleep 0.1
clicked=$(now)
xdotool mousemove --window "$splash" 480 270 click 1
win=$(wait_window '^GobRun$' 10) || fail "the game window did not open after the click"
opened=$(now)
visible "$splash" && fail "the splash is still up after the click"
after=$(elapsed "$clicked" "$opened")
echo "game window ${after} s after the click"
# At once, not by the timer, which would close it about 2.9 s after the click.
awk -v s="$after" 'BEGIN { exit !(s < 2.0) }' || fail "the game window took ${after} s after the click"
stop_game
echo "PASS splash"
