#!/usr/bin/env bash
# lifetime.sh -- the real program's whole life under Xvfb: the splash, dismissed with Enter, the game
# window, a game started and played for a while, then Escape. The program exits with status 0 and
# prints nothing; built with AddressSanitizer and UBSan it reports no error and no leak, so every
# library it started has been shut down.
# Usage: lifetime.sh BUILD_DIR
here=$(dirname "$0")
. "$here/lib/native.sh"

# Leaks are looked for at exit. The suppressions name only system libraries that keep memory of
# their own after a proper shutdown, never our code.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/lib/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

start_xvfb
launch_game SDL_AUDIODRIVER=dummy
splash=$(wait_size 960 540 60) || fail "no splash window appeared"
press_key "$splash" Return
win=$(wait_window '^GobRun$' 30) || fail "the game window did not open: $(cat "$scratch/game.log")"
sleep 0.5
press_key "$win" Return
xdotool keydown Left
sleep 2
xdotool keyup Left
kill -0 "$game_pid" 2>/dev/null || fail "the game ended on its own: $(cat "$scratch/game.log")"
end_game "$win" 30
[ ! -s "$scratch/game.log" ] || fail "the program printed: $(cat "$scratch/game.log")"
echo "PASS lifetime"
