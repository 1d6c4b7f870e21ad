# xvfb.sh -- sourced by the end-to-end scripts: a private X display and a few window helpers.
# Sets $scratch (removed at exit) and $DISPLAY; kills Xvfb and any started game at exit.
scratch=$(mktemp -d)
game_pid=""
xvfb_pid=""
cleanup() {
  # Runs under set -e: a process that is already gone must not turn a pass into a failure.
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# start_xvfb [XVFB_OPTIONS...]
start_xvfb() {
  command -v Xvfb >/dev/null || fail "Xvfb is not installed (./test installs it)"
  # The server picks a free display number itself and writes it to us: scripts that start
  # together can never land on one display.
  rm -f "$scratch/xvfb.display"
  # -noreset: a server that resets as its last client leaves (a game that has just ended) refuses
  # or drops the next connections for a moment, so a check run then reads a window that is half gone.
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset "$@" 3>"$scratch/xvfb.display" >/dev/null 2>&1 &
  xvfb_pid=$!
  # A loaded machine may take a while to bring the server up: wait up to 30 s, polling.
  local deadline=$((SECONDS + 30)) n=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    n=$(head -n 1 "$scratch/xvfb.display" 2>/dev/null || true)
    if [ -n "$n" ]; then
      export DISPLAY=":$n"
      xdpyinfo >/dev/null 2>&1 && return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb exited before it served a display"
    sleep 0.05
  done
  fail "Xvfb did not start (display ${n:-unknown})"
}
# not_splash ID: whether the window exists and is not the splash, which bears the game's name too:
# the splash is typed one (SDL on X11), or asks for no frame (Motif decorations 0: Wine; SDL sets
# no frame hints while no window manager has made their atom).
not_splash() {
  local props
  props=$(xprop -id "$1" _NET_WM_WINDOW_TYPE _MOTIF_WM_HINTS 2>/dev/null) || return 1
  ! grep -qE '_NET_WM_WINDOW_TYPE_SPLASH|_MOTIF_WM_HINTS.*= 0x[0-9a-f]+, 0x[0-9a-f]+, 0x0(,|$)' <<<"$props"
}
# wait_window NAME_REGEX SECONDS: prints the id of the first visible window but the splash whose
# name matches.
wait_window() {
  local i id
  for i in $(seq $(($2 * 10))); do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null || true); do
      not_splash "$id" && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# window_size ID: prints "width height".
window_size() {
  xdotool getwindowgeometry "$1" | awk '/Geometry/ { split($2, a, "x"); print a[1], a[2] }'
}
# wait_exit PID SECONDS: succeeds as soon as the process has ended, fails after SECONDS.
wait_exit() {
  local deadline=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
# hold_until_exit KEY PID SECONDS: holds KEY down until the process has ended (however slow its
# frames are, it sees the key), then lets go; fails if it is still running after SECONDS.
hold_until_exit() {
  local rc=0
  xdotool keydown "$1"
  wait_exit "$2" "$3" || rc=1
  xdotool keyup "$1" 2>/dev/null || true
  return "$rc"
}
# end_game WINDOW SECONDS [WHAT]: the one way a script ends the game: Escape held on WINDOW until
# the game has gone, so a slow last frame cannot miss it. Fails, naming WHAT, unless it ends within
# SECONDS with exit status 0; clears $game_pid.
end_game() {
  local what=${3:-the game} status=0
  # A window already gone with its game (an Escape pressed before) takes no focus, and needs none.
  xdotool windowfocus --sync "$1" 2>/dev/null || ! kill -0 "$game_pid" 2>/dev/null ||
    fail "$what: its window takes no keyboard focus"
  hold_until_exit Escape "$game_pid" "$2" || fail "$what: Escape did not end it within $2 s"
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "$what exited with status $status: $(grep -v ALSA "$scratch/game.log" | head -12)"
  game_status=0  # for scripts that still read it
}
# launch_game [env ARGUMENTS...]: starts $game in the background with those environment settings,
# its output in $scratch/game.log, and sets $game_pid.
launch_game() {
  env "$@" "$game" >"$scratch/game.log" 2>&1 &
  game_pid=$!
}
# Wall-clock seconds, and the difference of two of them to the hundredth.
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
# wait_size W H SECONDS: prints the id of the first visible window of that size.
wait_size() {
  local i id
  for i in $(seq $(($3 * 20))); do
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null || true); do
      [ "$(window_size "$id")" = "$1 $2" ] && { echo "$id"; return 0; }
    done
    sleep 0.05
  done
  return 1
}
visible() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# tap_key KEY: holds KEY long enough for a frame's poll to see it, in the focused window.
tap_key() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}
# press_key ID KEY: focuses the window, then tap_key.
press_key() {
  xdotool windowfocus --sync "$1"
  tap_key "$2"
}
