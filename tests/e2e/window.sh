#!/usr/bin/env bash
# window.sh -- the real game window under Xvfb: 1024 x 768 at start, the stage letterboxed when
# resized to 1280 x 720, a clean close on Escape, and a clear error without a display.
# Usage: window.sh BUILD_DIR
here=$(dirname "$0")
. "$here/lib/native.sh"

# Without a display the program says why and fails, rather than crashing.
set +e
err=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= SDL_AUDIODRIVER=dummy "$game" 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" -ne 0 ] || fail "started without a display"
case "$err" in *"cannot open the game window"*) ;; *) fail "no clear message without a display: $err" ;; esac
echo "no display: exit $rc, '$err'"

start_xvfb
open_game

# The left and right ends of the lit pixels come from the HUD's score and stage number, which
# stand still while the title screen below them animates. Wait, polling, until two screenshots
# in a row agree on them (the first frames may not be composed yet).
deadline=$((SECONDS + 30))
prev=""
while :; do
  import -window "$win" "$scratch/full.png"
  read -r l0 t0 r0 b0 < <(lit_box "$scratch/full.png")
  [ "$r0" -gt "$l0" ] && [ "$l0 $r0" = "$prev" ] && break
  prev="$l0 $r0"
  [ "$SECONDS" -lt "$deadline" ] || fail "the stage never settled at 1024x768 (lit x $l0-$r0)"
  sleep 0.2
done
echo "1024x768: lit area ($l0, $t0)-($r0, $b0)"

# The resize reaches the game through the server; poll until the window has the new size and a
# screenshot shows the stage letterboxed (lib/pixels.sh), or give up after 30 s with what was last seen.
xdotool windowsize "$win" 1280 720
deadline=$((SECONDS + 30))
while :; do
  read -r w h < <(window_size "$win")
  if [ "$w" = 1280 ] && [ "$h" = 720 ]; then
    import -window "$win" "$scratch/wide.png"
    read -r l1 t1 r1 b1 < <(lit_box "$scratch/wide.png")
    letterboxed "$l0" "$r0" "$l1" "$r1" && break
  fi
  [ "$SECONDS" -lt "$deadline" ] ||
    fail "stage not letterboxed into x 160-1120 at ${w}x${h}: lit x ${l1:-?}-${r1:-?}, expected about $((160 + l0 * 15 / 16))-$((160 + r0 * 15 / 16))"
  sleep 0.2
done
echo "1280x720: lit area ($l1, $t1)-($r1, $b1)"

end_game "$win" 20
echo "PASS window"
