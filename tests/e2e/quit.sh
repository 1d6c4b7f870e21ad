#!/usr/bin/env bash
# quit.sh -- the real program under Xvfb, asked to quit while the splash shows (SIGTERM, SIGINT as
# Ctrl+C sends it, a window manager's close): it exits with status 0 and no game window ever opens.
# Escape held from dismissing the splash keeps being held past the game window's opening without
# closing it; a real release and a new press then does.
# Usage: quit.sh BUILD_DIR
here=$(dirname "$0")
. "$here/lib/native.sh"

# A background job of a script starts with SIGINT ignored; a terminal's Ctrl+C reaches a program
# that has it at its default, so the game is started that way.
start_game() { launch_game --default-signal=INT SDL_AUDIODRIVER=dummy; }
# expect_quit HOW: the game ends within 10 s with status 0, and no game window shows meanwhile.
expect_quit() {
  local deadline=$((SECONDS + 10)) rc=0
  while kill -0 "$game_pid" 2>/dev/null; do
    local id
    for id in $(xdotool search --onlyvisible --name '^GobRun$' 2>/dev/null || true); do
      ! not_splash "$id" || fail "$1: the game window opened"
    done
    [ "$SECONDS" -lt "$deadline" ] || fail "$1: the program is still running"
    sleep 0.02
  done
  wait "$game_pid" || rc=$?
  game_pid=""
  [ "$rc" = 0 ] || fail "$1: exit status $rc: $(cat "$scratch/game.log")"
  echo "$1 on the splash: exited 0, no game window"
}

start_xvfb
for how in TERM INT close; do
  start_game
  splash=$(wait_size 960 540 30) || fail "$how: no splash window appeared: $(cat "$scratch/game.log")"
  case $how in
    close) python3 "$here/lib/wm_close.py" "$splash" ;;
    *) kill -s "$how" "$game_pid" ;;
  esac
  expect_quit "$how"
  # A game started within moments of another one's exit sometimes loses its splash at once under
  # Xvfb on a loaded machine: give the server a moment between runs.
  sleep 1
done

# Escape pressed on the splash and held: the game window opens and stays for more than 2 s (X's key
# repeat starts within a second), then a release and a fresh press closes it.
start_game
splash=$(wait_size 960 540 30) || fail "no splash window appeared for the held Escape: $(cat "$scratch/game.log")"
xdotool windowfocus --sync "$splash"
xdotool keydown Escape
win=$(wait_window '^GobRun$' 10) || { xdotool keyup Escape; fail "Escape did not dismiss the splash"; }
sleep 2.5
if ! kill -0 "$game_pid" 2>/dev/null; then
  xdotool keyup Escape
  fail "the game closed while Escape was still held from the splash"
fi
xdotool keyup Escape
sleep 0.3
kill -0 "$game_pid" 2>/dev/null || fail "the game closed on the release of Escape"
end_game "$win" 10 "the game, on a new press of Escape,"
echo "Escape held from the splash: game kept running; a new press closed it"
echo "PASS quit"
