#!/bin/bash
# Records the tutorial's session games/tutorial/tests/rooms.rec with real input: the engine in a
# window of an X server of its own (Xvfb), driven by xdotool. The player tries the locked door,
# picks up the key, opens the door to the garden, goes back to the hall through the gate, into
# the garden again and picks the flower, which ends the game. A checkpoint every 15 frames keeps
# the screen and state hashes of the play; `make test` replays the file headless and compares
# them. Run again after changing the tutorial:
#   bash games/tutorial/tests/record.sh build/advengine [SHOTS_FOLDER]
set -eu
engine=$(realpath "$1")
shots=${2:-}
game=$(cd "$(dirname "$0")/.." && pwd)
rec=$game/tests/rooms.rec
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for i in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0  # X11 keeps a few bytes
unset SDL_VIDEODRIVER
"$engine" --record "$rec" --check-frames "$(seq -s, 15 15 3000)" "$game" >"$work/out.txt" &
pid=$!
win=
for i in $(seq 200); do
  win=$(xdotool search --name 'Two Rooms' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window" >&2; kill $pid $xpid 2>/dev/null; exit 1; }
sleep 1
step() { xdotool "$@"; sleep 0.8; }
shot() { [ -z "$shots" ] || import -window "$win" "$shots/$1.png"; }
at() { step mousemove --window "$win" "$1" "$2"; step click 1; }
at 530 230   # the door: locked, the padlock shows
shot locked
at 224 410   # the key
shot key
at 530 230   # the door opens: the garden
shot garden
at 90 200    # the gate: back to the hall
shot hall
at 530 230   # the garden again
at 420 360   # the flower ends the game
wait $pid
kill $xpid
cat "$work/out.txt"
