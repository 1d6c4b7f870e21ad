# native.sh -- the start of a script that plays the native game of BUILD_DIR (its first argument)
# under Xvfb: strict mode, $build and $game, the Xvfb and pixel helpers, and open_game. Sourced
# after $here is set to the script's folder.
set -euo pipefail
build=$1
game=$build/gobrun
. "$here/lib/xvfb.sh"
. "$here/lib/pixels.sh"

# open_game [ENV...]: starts the game with those environment settings (by default mute, on SDL's
# dummy sound driver) and waits for its window once the splash has gone by itself: sets $win, and
# fails unless the client is 1024 x 768.
open_game() {
  if [ $# -eq 0 ]; then set -- SDL_AUDIODRIVER=dummy; fi
  launch_game "$@"
  win=$(wait_window '^GobRun$' 20) || fail "the game window did not appear: $(cat "$scratch/game.log")"
  local w h
  read -r w h < <(window_size "$win")
  [ "$w" = 1024 ] && [ "$h" = 768 ] || fail "client area is ${w}x${h}, not 1024x768"
}
