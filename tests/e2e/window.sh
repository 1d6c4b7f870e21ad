#!/usr/bin/env bash
# window.sh -- the real game window under Xvfb: 1024 x 768 at start, the stage letterboxed when
# resized to 1280 x 720, a clean close on Escape, and a clear error without a display.
# Usage: window.sh BUILD_DIR
set -euo pipefail
build=$1
game=$build/gobrun
here=$(dirname "$0")
. "$here/lib/xvfb.sh"

# Without a display the program says why and fails, rather than crashing.
set +e
err=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= SDL_AUDIODRIVER=dummy "$game" 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" -ne 0 ] || fail "started without a display"
case "$err" in *"cannot open the game window"*) ;; *) fail "no clear message without a display: $err" ;; esac
echo "no display: exit $rc, '$err'"

start_xvfb
SDL_AUDIODRIVER=dummy "$game" >"$scratch/game.log" 2>&1 &
game_pid=$!
win=$(wait_window '^GobRun$' 20) || fail "the game window did not appear"
read -r w h < <(window_size "$win")
[ "$w" = 1024 ] && [ "$h" = 768 ] || fail "client area is ${w}x${h}, not 1024x768"

# Bounding box of the lit pixels of a screenshot: "left top right bottom" (right/bottom exclusive).
lit_box() {
  convert "$1" -threshold 8% -format '%@' info: | awk -F'[x+]' '{print $3, $4, $3 + $1, $4 + $2}'
}
sleep 2.5  # past the intro, onto the title screen
import -window "$win" "$scratch/full.png"
read -r l0 t0 r0 b0 < <(lit_box "$scratch/full.png")
echo "1024x768: lit area ($l0, $t0)-($r0, $b0)"

xdotool windowsize "$win" 1280 720
sleep 1
read -r w h < <(window_size "$win")
[ "$w" = 1280 ] && [ "$h" = 720 ] || fail "resize gave ${w}x${h}"
import -window "$win" "$scratch/wide.png"
read -r l1 t1 r1 b1 < <(lit_box "$scratch/wide.png")
echo "1280x720: lit area ($l1, $t1)-($r1, $b1)"
# The stage is 960 wide between two 160-pixel black bars: everything lit maps by x' = 160 + 0.9375 x.
awk -v l0="$l0" -v r0="$r0" -v l1="$l1" -v r1="$r1" 'BEGIN {
  el = 160 + 0.9375 * l0; er = 160 + 0.9375 * r0;
  if (l1 < 160 || r1 > 1120 || (l1 - el) ^ 2 > 9 || (r1 - er) ^ 2 > 9) exit 1 }' ||
  fail "stage not letterboxed into x 160-1120 (expected about $((160 + l0 * 15 / 16))-$((160 + r0 * 15 / 16)))"

xdotool windowfocus --sync "$win"
xdotool keydown Escape
sleep 0.2
xdotool keyup Escape
for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "Escape did not close the window"
wait "$game_pid" || fail "the game exited with an error: $(cat "$scratch/game.log")"
echo "PASS window"
