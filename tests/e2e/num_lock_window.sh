#!/usr/bin/env bash
# The real window (under Xvfb, where NUM LOCK starts off): a keypad key and
# an arrow key put the NUM LOCK note in the title for a few seconds; with
# NUM LOCK on the keypad brings no note. The keypad's keys are pressed by
# their NUM LOCK-off names, as xdotool would work NUM LOCK itself to send
# KP_2.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"

cat > "$work/drive.sh" <<'DRIVE'
start_program
sleep 10.5                              # the title screen
xdotool key --delay 100 KP_Down KP_Down Down
sleep 0.3
xdotool getwindowname "$w" > title-off.txt
sleep 4.5                               # the note's time is up
xdotool getwindowname "$w" > title-later.txt
xdotool key Num_Lock
xdotool key --delay 100 KP_Down KP_Down KP_Down
sleep 0.3
xdotool getwindowname "$w" > title-on.txt
xdotool key Num_Lock                    # as it was
xdotool type q                          # the closing screen, which a key ends
sleep 1
xdotool type x
finish_program
DRIVE
run_session
expect_clean_exit
note="Brindell - NUM LOCK is off: press it, or use the number keys 1-9"
[ "$(cat "$work/title-off.txt")" = "$note" ] || { echo "NUM LOCK off, the title said: $(cat "$work/title-off.txt")"; exit 1; }
[ "$(cat "$work/title-later.txt")" = Brindell ] || { echo "the note stayed: $(cat "$work/title-later.txt")"; exit 1; }
[ "$(cat "$work/title-on.txt")" = Brindell ] || { echo "NUM LOCK on, the title said: $(cat "$work/title-on.txt")"; exit 1; }
echo ok
