#!/bin/bash
# Records the demo's session games/demo/tests/walk_menu_pause.rec with real input: the engine in
# a window of an X server of its own (Xvfb), driven by xdotool. The player walks the wanderer
# with a click and an arrow key, asks the signpost the way through its dialog menu and its
# submenu, pauses (a click while paused is ignored) and resumes, then leaves with Alt+F4. A
# checkpoint every 15 frames keeps the screen and state hashes of the play; `make test` replays
# the file headless and compares them. Run again after changing the demo:
#   bash games/demo/tests/record.sh build/advengine [SHOTS_FOLDER]
set -eu
engine=$(realpath "$1")
shots=${2:-}
game=$(cd "$(dirname "$0")/.." && pwd)
rec=$game/tests/walk_menu_pause.rec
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
  win=$(xdotool search --name 'Meadow Demo' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window" >&2; kill $pid $xpid 2>/dev/null; exit 1; }
sleep 1
step() { xdotool "$@"; sleep "${PAUSE:-0.6}"; }
shot() { [ -z "$shots" ] || import -window "$win" "$shots/$1.png"; }
# The walk: a click on the meadow, then the right arrow.
step mousemove --window "$win" 300 470
PAUSE=3 step click 1
shot walked
PAUSE=1.5 step key Right
shot stepped
# The dialog menu: the signpost lights up under the pointer; a click opens the dialog, its first
# box opens the submenu, whose first line answers on the title line.
step mousemove --window "$win" 585 380
step click 1
shot dialog
step mousemove --window "$win" 400 263
step click 1
shot submenu
step mousemove --window "$win" 615 263
step click 1
shot answered
# The pause: "p" dims the meadow; a click while paused does nothing; "p" again resumes.
step key p
shot paused
step mousemove --window "$win" 200 520
step click 1
step key p
shot resumed
xdotool key alt+F4
wait $pid
kill $xpid
cat "$work/out.txt"
