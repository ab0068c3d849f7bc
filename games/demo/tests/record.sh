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
source "$game/../../tests/support/record_session.sh"
start_recording 'Meadow Demo'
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
finish_recording
