#!/usr/bin/env bash
# audio.sh -- the real game's sound under Xvfb, captured by SDL's disk driver (22,050 Hz mono s16le,
# paced in real time): the attract screen is silent, Enter starts the jingle, whose triangle peaks at
# 0.24 x 28,000 = 6,720, and Escape closes the window cleanly with the stream open; without a sound
# device the game runs mute, says so in one line and closes as usual. Prints the delay from the key
# press to the first non-zero sample.
# Usage: audio.sh BUILD_DIR
here=$(dirname "$0")
if ! command -v Xvfb >/dev/null; then
  echo "SKIP audio: Xvfb is not installed"
  exit 0
fi
. "$here/lib/native.sh"

rate=22050
raw=$scratch/out.raw
bytes() { stat -c %s "$raw" 2>/dev/null || echo 0; }

start_xvfb
open_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$raw
xdotool windowfocus --sync "$win"

# wait_bytes N SECONDS: polls until the capture holds at least N bytes; fails after SECONDS.
wait_bytes() {
  local deadline=$((SECONDS + $2))
  while [ "$(bytes)" -lt "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Let the attract screen play for a while, so its silence is a real stretch of the stream.
wait_bytes $((rate * 2)) 30 || [ "$(bytes)" -gt 0 ] ||
  fail "no sound stream was captured (the device did not open): $(cat "$scratch/game.log")"
sleep 0.5

# The stream is written as it plays, but in 4 KiB chunks of the file layer; its place at the press
# is taken from the moment a chunk lands (the stream then holds exactly that much) plus the time since.
size=$(bytes)
now=$size
deadline=$((SECONDS + 10))
while [ "$now" = "$size" ] && [ "$SECONDS" -lt "$deadline" ]; do now=$(bytes); done
landed=$EPOCHREALTIME
[ "$now" != "$size" ] || fail "the sound stream stopped growing"
size=$now
sleep 0.0$((RANDOM % 9))
xdotool keydown Return
pressed=$EPOCHREALTIME
at_press=$(awk -v s="$size" -v a="$landed" -v b="$pressed" -v r="$rate" 'BEGIN { printf "%d", s / 2 + (b - a) * r }')
sleep 0.2
xdotool keyup Return
# Enough of the stream after the press for the jingle's first 0.8 s, however late it comes in.
wait_bytes $((2 * (at_press + rate * 3 / 2))) 30 || fail "the sound stream stopped growing after Enter"
end_game "$win" 20

# One sample per line; find the first sound and the extremes of the second after it (still gsReady,
# where only the jingle plays).
read -r total first peak trough < <(od -An -v -t d2 -w2 "$raw" | awk -v rate="$rate" '
  { v = $1 + 0; n = NR - 1
    if (first < 0 && v != 0) first = n
    if (first >= 0 && n < first + rate * 0.8) { if (v > peak) peak = v; if (v < trough) trough = v } }
  BEGIN { first = -1; peak = 0; trough = 0 }
  END { print NR, first, peak, trough }')

echo "captured $total samples; Enter pressed at sample $at_press; first sound at sample $first"
[ "$at_press" -ge $((rate / 2)) ] || fail "only $at_press samples of attract were captured"
[ "$first" -ge 0 ] || fail "no sound after Enter"
[ "$first" -ge "$at_press" ] || fail "the attract screen is not silent (sound at sample $first, press at $at_press)"
[ "$peak" -ge 6719 ] && [ "$peak" -le 6721 ] || fail "jingle peaks at $peak, not 6720"
[ "$trough" -ge -6721 ] || fail "jingle dips to $trough, below -6720"
latency=$(awk -v a="$at_press" -v b="$first" -v r="$rate" 'BEGIN { printf "%.1f", (b - a) * 1000 / r }')
echo "latency from Enter to the first non-zero sample: $latency ms"
echo "jingle peak $peak, trough $trough"

# Without any sound device the game runs mute: it starts, plays and closes as usual, and says so
# in one line of its own; the drivers it tried on the way stay quiet. No sound server to find (nor
# to start) and an ALSA configuration without a single device, whatever this machine has.
quiet=$scratch/quiet
mkdir -p -m 700 "$quiet/run" "$quiet/.config/pulse"
echo 'autospawn = no' >"$quiet/.config/pulse/client.conf"
: >"$quiet/alsa.conf"
open_game -u PULSE_SERVER -u SDL_AUDIODRIVER HOME="$quiet" XDG_RUNTIME_DIR="$quiet/run" \
  ALSA_CONFIG_PATH="$quiet/alsa.conf"
xdotool windowfocus --sync "$win"
tap_key Return
sleep 0.5
end_game "$win" 20 "without a sound device, the game"
mute=$scratch/game.log
[ "$(grep -vx 'gobrun: no sound device; playing mute' "$mute" | wc -l)" -eq 0 ] && [ "$(wc -l <"$mute")" -le 1 ] ||
  fail "without a sound device the game printed more than its one line: $(head -12 "$mute")"
echo "mute: started, played and closed without a sound device, saying only: $(cat "$mute")"
echo "PASS audio"
