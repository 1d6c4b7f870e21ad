#!/usr/bin/env bash
# lifetime.sh -- the real program's whole life under Xvfb: the splash, dismissed with Enter, the game
# window, a game started and played for a while, then Escape; once on SDL's dummy sound driver and
# once through a private PulseAudio server, where SDL's sound and hotplug threads really run. The
# program exits with status 0 and prints nothing; built with AddressSanitizer and UBSan it reports
# no error and no leak, so every library it started has been shut down.
# Usage: lifetime.sh BUILD_DIR
here=$(dirname "$0")
. "$here/lib/native.sh"

# Leaks are looked for at exit. The suppressions name only system libraries that keep memory of
# their own after a proper shutdown, never our code.
# The full stack of each allocation (not only the frames with frame pointers, which stop at the first
# system library) lets a suppression name the function inside that library.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/lib/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

start_xvfb

# life SOUND [env ARGUMENTS...]: one whole life with those settings.
life() {
  local sound=$1 splash win
  shift
  launch_game "$@"
  splash=$(wait_size 960 540 60) || fail "$sound: no splash window appeared"
  press_key "$splash" Return
  win=$(wait_window '^GobRun$' 30) || fail "$sound: the game window did not open: $(cat "$scratch/game.log")"
  sleep 0.5
  press_key "$win" Return
  xdotool keydown Left
  sleep 2
  xdotool keyup Left
  kill -0 "$game_pid" 2>/dev/null || fail "$sound: the game ended on its own: $(cat "$scratch/game.log")"
  if [ -n "${server:-}" ]; then
    PULSE_SERVER=$server pactl list short sink-inputs | grep -q . || fail "$sound: the game played no stream"
  fi
  end_game "$win" 30 "$sound"
  [ ! -s "$scratch/game.log" ] || fail "$sound: the program printed: $(cat "$scratch/game.log")"
  echo "$sound: a whole life, clean"
}

life "dummy sound driver" SDL_AUDIODRIVER=dummy

# A sound server of our own with a null sink, for this run only.
command -v pulseaudio >/dev/null || fail "pulseaudio is not installed (./test installs it)"
pulse=$scratch/pulse
mkdir -m 700 "$pulse"
env -u DISPLAY HOME="$pulse" XDG_RUNTIME_DIR="$pulse" pulseaudio --daemonize=no --enable-memfd=no \
  --exit-idle-time=-1 --disallow-exit --use-pid-file=false -n \
  --load='module-null-sink sink_name=cap rate=44100 channels=2' \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$pulse/pulse.sock" >"$scratch/pulse.log" 2>&1 &
pulse_pid=$!
trap 'kill "$pulse_pid" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 100); do [ -S "$pulse/pulse.sock" ] && break; sleep 0.1; done
[ -S "$pulse/pulse.sock" ] || fail "the sound server did not start: $(tail -3 "$scratch/pulse.log")"
server=unix:$pulse/pulse.sock
life "PulseAudio" -u SDL_AUDIODRIVER HOME="$pulse" XDG_RUNTIME_DIR="$pulse" PULSE_SERVER="$server"
echo "PASS lifetime"
