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
source "$game/../../tests/support/record_session.sh"
PAUSE=0.8
start_recording 'Two Rooms'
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
finish_recording
