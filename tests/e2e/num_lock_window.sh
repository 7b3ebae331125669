#!/usr/bin/env bash
# The real window (under Xvfb, where NUM LOCK starts off): a keypad key
# puts the NUM LOCK note in the title for a few seconds; with NUM LOCK on
# the keypad brings no note, and an arrow key still brings its own. The
# keypad's keys are pressed by their NUM LOCK-off names, as xdotool would
# work NUM LOCK itself to send KP_2.
# ctest cost: 15
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"
expected_screen layout 'wait 12000'
expected_screen closing 'wait 12000 "q" wait 6000'

note='^Brindell - NUM LOCK is off: press it, or use the number keys 1-9$'
arrow_note='^Brindell - Use the keypad with NUM LOCK on, or the number keys 1-9$'
start_past_title
wait_screen layout 30 "the window did not go on in the first stage"
xdotool key --delay 100 KP_Down KP_Down
wait_title "$note" 5 "NUM LOCK off: the keypad brought no note"
wait_title '^Brindell$' 10 "the NUM LOCK note stayed in the title"
xdotool key Num_Lock
xdotool key --delay 100 KP_Down KP_Down KP_Down
# Nothing to wait for: the note must not come. A second is four of its
# showings' worth of chances.
sleep 1
title=$(xdotool getwindowname "$w")
[ "$title" = Brindell ] || fail "NUM LOCK on, the title said: $title"
xdotool key Down
wait_title "$arrow_note" 5 "NUM LOCK on: the arrow key brought no note"
wait_title '^Brindell$' 10 "the arrow note stayed in the title"
xdotool key Num_Lock                    # as it was
xdotool type q                          # the closing screen, which a key ends
wait_screen closing 40 "Q did not lead to the closing screen"
xdotool type x
end_program
expect_clean_exit
echo ok
