#!/usr/bin/env bash
# Undo and redo as the window shows them: an outline stroke, C, then Ctrl+Z
# twice and Ctrl+Y, each time the window's own pixels (read back from the X
# server, not a screenshot the program writes) are the screen brindell-replay
# draws for the keys that are left.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"
probe="$build/test_window_pixels"
[ -x "$probe" ] || { echo "skipped: $probe was not built"; exit 77; }
expected_screen layout 'wait 12000'

# expected/NAME-raw.png: the screen itself, 640 x 350, after the key script.
raw_screen() {
  printf '%s\n' "$2" >"expected/$1-raw.txt"
  "$build/brindell-replay" --dir "$work" --after 1 --shot "expected/$1-raw.png" "expected/$1-raw.txt" \
    >"expected/$1-raw.log" 2>&1 || fail "brindell-replay could not draw the $1 screen: $(cat "expected/$1-raw.log")"
}
stroke=1212121212333
raw_screen empty 'wait 12000'
raw_screen drawn "wait 12000 \"$stroke\""
raw_screen cleared "wait 12000 \"$stroke\" wait 1500 \"c\""
cmp -s expected/drawn-raw.png expected/cleared-raw.png && fail "C clears nothing: the test shows nothing"

# window_shows NAME MESSAGE: the window holds expected/NAME-raw.png.
window_shows() { "$probe" --window "$w" --shows "expected/$1-raw.png" >probe.txt || fail "$2: $(cat probe.txt)"; }

start_past_title
wait_screen layout 30 "the window did not go on in the first stage"
xdotool type --delay 100 "$stroke"
window_shows drawn "the stroke is not shown"
sleep 1.2 # a pause ends the stroke
xdotool type c
window_shows cleared "C did not clear the window"
xdotool key ctrl+z
wait_title '^Brindell - Undone: C \(clear layout\)' 10 "Ctrl+Z did not take back the C"
window_shows drawn "after Ctrl+Z the window does not show the outline again"
xdotool key ctrl+z
wait_title '^Brindell - Undone: a stroke of the outline' 10 "the second Ctrl+Z did not take back the stroke"
window_shows empty "after the second Ctrl+Z the window still shows the stroke"
xdotool key ctrl+y
wait_title '^Brindell - Redone' 10 "Ctrl+Y did not put the stroke back"
window_shows drawn "after Ctrl+Y the window does not show the stroke"
kill -TERM "$pid"
end_program
expect_clean_exit
echo "ok: C, two Ctrl+Z and a Ctrl+Y, each shown whole in the window"
