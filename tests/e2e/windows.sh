#!/usr/bin/env bash
# windows.sh -- the Windows game (gobrun.exe) under Wine in Xvfb: a frameless, always-on-top,
# centred 960 x 540 splash with its picture and title line, gone after about 3 s; then the
# 1024 x 768 game window with the title screen, the maze after Enter, the stage letterboxed at
# 1280 x 720, and a clean exit on Escape; then once more with no XInput DLL to be had, to the title
# screen and Escape. There is no sound server, so the game runs mute. First,
# the unit tests built for Windows (gobrun_tests.exe beside the game) run on the headless back end,
# the canvas against real GDI (gobrun_gdi_tests.exe), and the back end's own tests
# (gobrun_win32_tests.exe) on the real winmm device and a sound server.
# Usage: windows.sh BUILD_DIR [GOBRUN_EXE]  (the exe defaults to the preset's, build-win32/gobrun.exe;
# without it the check is skipped, exit status 77)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/folders.sh"
exe=${2:-$windows_build/gobrun.exe}
if [ ! -f "$exe" ]; then
  [ -z "${2:-}" ] || { echo "FAIL: no Windows build at $exe" >&2; exit 1; }
  echo "skipped: $exe is missing; build it with cmake --preset windows && cmake --build --preset windows"
  exit 77
fi
command -v wine >/dev/null || { echo "FAIL: wine is not installed (./test installs it)" >&2; exit 1; }
. "$here/lib/xvfb.sh"
. "$here/lib/pixels.sh"

# A prefix of our own, no sound server to be found, and nothing of Wine left behind at the end.
export WINEPREFIX=$scratch/wine WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME=$scratch XDG_RUNTIME_DIR=$scratch
unset PULSE_SERVER
pulse_pid=""
wine_down() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null || true; fi
}
trap 'wine_down; cleanup' EXIT

window_xy() { xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { print x, $NF }'; }

start_xvfb
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, a, "x"); print a[1], a[2] }')

t=$(now)
timeout 240 wineboot -i >/dev/null 2>&1 || fail "wineboot did not set up the prefix"
timeout 240 wineserver -w || fail "wineserver did not settle after wineboot"
echo "wine prefix ready in $(elapsed "$t" "$(now)") s"

# The core's unit tests, built for Windows beside the game, on the headless back end.
units=$(dirname "$exe")/gobrun_tests.exe
if [ -f "$units" ]; then
  timeout 600 wine "$units" --gtest_brief=1 >"$scratch/units.log" 2>&1 ||
    { grep -v ALSA "$scratch/units.log" | tail -40 >&2; fail "the unit tests failed under Wine"; }
  grep -E '^\[==========\]|^\[  PASSED  \]' "$scratch/units.log" | sed 's/^/units: /' || true
  timeout 60 wineserver -w || true  # a program started next must not meet a server on its way out
else
  echo "no $units: unit tests under Wine skipped"
fi

# The canvas held against real GDI (Wine's DIB engine): every case drawn by both, every pixel compared.
gdi=$(dirname "$exe")/gobrun_gdi_tests.exe
if [ -f "$gdi" ]; then
  timeout 300 wine "$gdi" --gtest_brief=1 >"$scratch/gdi.log" 2>&1 ||
    { grep -v ALSA "$scratch/gdi.log" | tr -d '\r' | tail -60 >&2; fail "the canvas draws otherwise than GDI"; }
  grep -E '^\[==========\]|^\[  PASSED  \]' "$scratch/gdi.log" | sed 's/^/gdi: /' || true
  timeout 60 wineserver -w || true
else
  echo "no $gdi: the GDI reference test skipped"
fi

# The Windows back end's own tests. Its wave-out device needs a sound server: a private one with a
# null sink, for these tests only (the game below finds none and runs mute).
backend=$(dirname "$exe")/gobrun_win32_tests.exe
if [ -f "$backend" ]; then
  sound=()
  if command -v pulseaudio >/dev/null; then
    mkdir -m 700 "$scratch/pulse"
    sock=$scratch/pulse/pulse.sock
    env -u DISPLAY HOME="$scratch/pulse" XDG_RUNTIME_DIR="$scratch/pulse" pulseaudio --daemonize=no \
      --enable-memfd=no --exit-idle-time=-1 --disallow-exit --use-pid-file=false -n \
      --load='module-null-sink sink_name=cap rate=44100 channels=2' \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$sock" >"$scratch/pulse.log" 2>&1 &
    pulse_pid=$!
    for _ in $(seq 100); do [ -S "$sock" ] && break; sleep 0.1; done
    [ -S "$sock" ] || fail "the sound server did not start: $(tail -3 "$scratch/pulse.log")"
    sound=(PULSE_SERVER="unix:$sock")
  fi
  env "${sound[@]}" timeout 300 wine "$backend" --gtest_brief=1 >"$scratch/backend.log" 2>&1 ||
    { grep -v ALSA "$scratch/backend.log" | tail -40 >&2; fail "the Windows back end's tests failed under Wine"; }
  grep -E '^\[  (PASSED|SKIPPED)  \] [0-9]' "$scratch/backend.log" | sed 's/^/back end: /' || true
  if [ -n "$pulse_pid" ]; then
    grep -q '^\[  SKIPPED  \] [0-9]' "$scratch/backend.log" && fail "the wave-out tests found no sound device"
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
    pulse_pid=""
  fi
  timeout 60 wineserver -w || true
fi

# The first program with windows in a fresh prefix makes Wine start its desktop process; on a
# loaded machine that start can miss Wine's own deadline, and the program is then refused every
# window. That is Wine's start-up, not the game: one more try, said out loud, separates the two.
start_windows_game() {
  wine "$exe" >"$scratch/game.log" 2>&1 &
  game_pid=$!
}
start_windows_game
if ! splash=$(wait_size 960 540 60); then
  kill -0 "$game_pid" 2>/dev/null || ! grep -q 'cannot open the game window' "$scratch/game.log" &&
    fail "no 960 x 540 splash appeared: $(grep -v ALSA "$scratch/game.log" | head -5)"
  echo "Wine refused the first windows ($(grep -v ALSA "$scratch/game.log" | head -1)); trying once more"
  timeout 60 wineserver -w || true
  start_windows_game
  splash=$(wait_size 960 540 60) ||
    fail "no 960 x 540 splash appeared: $(grep -v ALSA "$scratch/game.log" | head -5)"
fi

# The splash: frameless (Motif decorations 0), always on top, not resizable, centred.
t_splash=$(now)
hints=$(xprop -id "$splash" _MOTIF_WM_HINTS)
case "$hints" in *"= 0x3, "*", 0x0, "*) ;; *) fail "the splash asks for a frame: $hints" ;; esac
xprop -id "$splash" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the splash is not always on top"
xprop -id "$splash" WM_NORMAL_HINTS | grep -q 'maximum size: 960 by 540' || fail "the splash can be resized"
read -r x y < <(window_xy "$splash")
[ "$x" = $(((screen_w - 960) / 2)) ] && [ "$y" = $(((screen_h - 540) / 2)) ] ||
  fail "the splash is at ($x, $y), not centred on the ${screen_w} x ${screen_h} screen"
sleep 0.5
import -window "$splash" "$scratch/splash.png"
# The title line in light cyan (0x00FFF55A) in the band y 489-525, the picture above it.
title=$(count '#5AF5FF' "$scratch/splash.png" 920x36+20+489)
outside=$(count '#5AF5FF' "$scratch/splash.png" 960x489+0+0)
# Above the band the window shows the picture compiled in (1672 x 941, so it fills 960 x 540).
convert "$gobrun_root/resources/splash.png" -filter box -resize '960x540!' -crop 960x480+0+0 +repage "$scratch/want.png"
convert "$scratch/splash.png" -crop 960x480+0+0 +repage "$scratch/got.png"
rmse=$(compare -metric RMSE "$scratch/got.png" "$scratch/want.png" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/' || true)
echo "splash: $title title pixels in the band, $outside above it; picture differs by RMSE $rmse"
[ "$title" -ge 200 ] && [ "$outside" -eq 0 ] || fail "no title line in the band y 489-525"
awk -v e="$rmse" 'BEGIN { exit !(e ~ /^[0-9.]+$/ && e + 0 < 0.05) }' || fail "the splash does not show its picture (RMSE $rmse)"
xprop -id "$splash" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the splash has no icon"

# Without a window manager Wine waits 2 s for a window it hides to be withdrawn before it lets go
# of it, so the splash leaves the screen about 5 s after it appeared rather than 3.
for _ in $(seq 150); do visible "$splash" || break; sleep 0.1; done
visible "$splash" && fail "the splash is still up 15 s after it appeared"
up=$(elapsed "$t_splash" "$(now)")
echo "splash up for about $up s"
awk -v s="$up" 'BEGIN { exit !(s >= 2.0 && s <= 8.0) }' || fail "the splash stayed $up s, not about 3 s"

win=$(wait_window '^GobRun$' 30) || fail "the game window did not appear"
read -r w h < <(window_size "$win")
[ "$w" = 1024 ] && [ "$h" = 768 ] || fail "client area is ${w}x${h}, not 1024x768"
read -r x y < <(window_xy "$win")
[ "$x" = $(((screen_w - 1024) / 2)) ] || fail "the game window is at x $x, not centred"
xprop -id "$win" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the game window has no icon"

# The title screen: the yellow game title, and no maze yet.
sleep 2.5
import -window "$win" "$scratch/title.png"
title=$(count '#FFF03C' "$scratch/title.png" 400x100+312+140)
walls=$(count '#4187FF' "$scratch/title.png")
echo "title screen: $title title pixels, $walls wall pixels"
[ "$title" -ge 1000 ] && [ "$walls" -eq 0 ] || fail "the title screen is not shown"

# Enter starts a game: the maze's walls fill x 204-820 of the stage.
press_key "$win" Return
sleep 1.5
import -window "$win" "$scratch/maze.png"
walls=$(count '#4187FF' "$scratch/maze.png")
read -r l0 t0 r0 b0 < <(box '#4187FF' "$scratch/maze.png")
echo "after Enter: $walls wall pixels in ($l0, $t0)-($r0, $b0)"
[ "$walls" -ge 10000 ] || fail "Enter did not start a game"
[ $(((l0 - 204) ** 2)) -le 9 ] && [ $(((r0 - 820) ** 2)) -le 9 ] || fail "the maze does not span x 204-820"

# 1280 x 720: the stage 960 wide between two black bars of 160, everything mapped by 0.9375.
xdotool windowsize "$win" 1280 720
sleep 1.5
read -r w h < <(window_size "$win")
[ "$w" = 1280 ] && [ "$h" = 720 ] || fail "resize gave ${w}x${h}"
import -window "$win" "$scratch/wide.png"
read -r l1 t1 r1 b1 < <(box '#4187FF' "$scratch/wide.png")
bars=$(($(lit "$scratch/wide.png" 160x720+0+0) + $(lit "$scratch/wide.png" 160x720+1120+0)))
echo "1280x720: walls in ($l1, $t1)-($r1, $b1), $bars lit pixels in the bars"
[ "$bars" -eq 0 ] || fail "the bars beside the stage are not black"
letterboxed "$l0" "$r0" "$l1" "$r1" "$t0" "$b0" "$t1" "$b1" || fail "stage not letterboxed into x 160-1120"

# Escape closes the window and the program ends by itself, successfully.
end_game "$win" 20 "the Windows game"

# The pads' XInput DLL is asked for at run time, never at load time, so the game starts where the
# system has none: Wine's own is turned off here (above, it was there, with no pad plugged in).
if command -v i686-w64-mingw32-objdump >/dev/null; then
  i686-w64-mingw32-objdump -p "$exe" | grep -qi 'DLL Name: xinput' && fail "gobrun.exe imports XInput at load time"
fi
timeout 60 wineserver -w || true
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;xinput1_4,xinput1_3,xinput9_1_0=" start_windows_game
win=$(wait_size 1024 768 40) || fail "without XInput the game window did not appear: $(grep -v ALSA "$scratch/game.log" | head -5)"
sleep 2.5
import -window "$win" "$scratch/title-no-xinput.png"
[ "$(count '#FFF03C' "$scratch/title-no-xinput.png" 400x100+312+140)" -ge 1000 ] ||
  fail "without XInput the title screen is not shown"
end_game "$win" 20 "the Windows game without XInput"
echo "without XInput: the title screen, and Escape ends the game"
echo "PASS windows"
