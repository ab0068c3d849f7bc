# What the recording scripts of the game folders share (games/*/tests/record.sh): an X server of
# their own (Xvfb), the engine recording with a checkpoint every 15 frames, and the window to
# drive with xdotool. A script sets `engine`, `shots`, `game` and `rec`, sources this file,
# calls `start_recording 'Window Title'`, drives the game with `step` and `shot`, and ends with
# `finish_recording`.
start_recording() {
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
    win=$(xdotool search --name "$1" 2>/dev/null | head -n 1) && [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "no window" >&2; kill $pid $xpid 2>/dev/null; exit 1; }
  sleep 1
}

step() { xdotool "$@"; sleep "${PAUSE:-0.6}"; }
shot() { [ -z "$shots" ] || import -window "$win" "$shots/$1.png"; }

finish_recording() {
  wait $pid
  kill $xpid
  cat "$work/out.txt"
}
