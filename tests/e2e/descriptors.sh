#!/usr/bin/env bash
# descriptors.sh -- the real game with its standard descriptors closed or stuck, no sound device
# (so it has a line of its own to write): with stdin, stdout and stderr closed it finds them open
# on /dev/null, plays and exits promptly; with a stderr pipe that is full and never read, the
# splash and the game window still show and Escape still ends it.
# Usage: descriptors.sh BUILD_DIR
here=$(dirname "$0")
. "$here/lib/native.sh"

# No sound server to find and an ALSA configuration without a device: the mute path, with its line.
quiet=$scratch/quiet
mkdir -p -m 700 "$quiet/run" "$quiet/.config/pulse"
echo 'autospawn = no' >"$quiet/.config/pulse/client.conf"
: >"$quiet/alsa.conf"
mute=(env -u PULSE_SERVER -u SDL_AUDIODRIVER HOME="$quiet" XDG_RUNTIME_DIR="$quiet/run"
  ALSA_CONFIG_PATH="$quiet/alsa.conf")

# play_and_quit WHAT: the splash dismissed, a game started, then Escape; the game must be gone
# within 10 s of Escape with status 0.
play_and_quit() {
  local splash win
  splash=$(wait_size 960 540 30) || fail "$1: no splash appeared"
  press_key "$splash" Return
  win=$(wait_window '^GobRun$' 30) || fail "$1: the game window did not appear"
  press_key "$win" Return
  sleep 0.5
  end_game "$win" 10 "$1"
}

start_xvfb

# All three closed: each is /dev/null inside the game, not the X connection or a font file.
"${mute[@]}" "$game" <&- >&- 2>&- &
game_pid=$!
wait_size 960 540 30 >/dev/null || fail "closed descriptors: no splash appeared"
for fd in 0 1 2; do
  target=$(readlink "/proc/$game_pid/fd/$fd" || true)
  [ "$target" = /dev/null ] || fail "closed descriptors: descriptor $fd is '$target', not /dev/null"
done
play_and_quit "closed descriptors"
echo "closed stdin, stdout and stderr: each /dev/null in the game, which played and exited at once"

# A pipe already holding 64 KiB that nobody reads: any blocking write of the mute line would hang.
mkfifo "$scratch/stuck"
exec 7<>"$scratch/stuck"
head -c 65536 /dev/zero >&7
"${mute[@]}" "$game" 2>&7 &
game_pid=$!
play_and_quit "full stderr pipe"
exec 7>&-
echo "a full stderr pipe nobody reads: the splash and the game showed, Escape ended it"
echo "PASS descriptors"
