#!/usr/bin/env bash
# The real program in a real window (under Xvfb), through every stage: the
# title, an outline and its fill, a stand, a star, a steady and a flashing
# light, an ornament, the show (a screenshot by PrintScreen), Start over, Q
# in the first stage, the closing screen with a screenshot by F12 (the title
# says where both went), F1 (the title says the sound is off), a key, and a
# clean exit with status 0.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"

cat > "$work/drive.sh" <<'DRIVE'
start_program
sleep 10.5                            # the title screen
# outline, F, dark fill, F; stand 1, F; star 1, F; a dark cyan light, F, F;
# a yellow flashing light, F, F; a star ornament, F, F: the show
xdotool type --delay 300 4fdf1f1fapffypff3pff
sleep 3
xdotool key Print                     # the show
sleep 0.5
xdotool type s                        # Start over: the first stage again
sleep 1
xdotool type q                        # its click waits for the carol phrase to end
sleep 11
xdotool key F12                       # the closing screen
sleep 0.5
xdotool getwindowname "$w" > title-shot.txt
xdotool key F1                        # trapped until the end: the sound goes off
sleep 0.5
xdotool getwindowname "$w" > title-sound.txt
xdotool type x                        # ends the closing screen's wait and the program
finish_program
DRIVE
run_session
expect_clean_exit
shots=("$work"/Pictures/Brindell/brindell-*.png)
[ ${#shots[@]} -eq 2 ] && [ -f "${shots[1]}" ] || { echo "PrintScreen and F12 did not leave two screenshots in Pictures/Brindell"; exit 1; }
grep -q "^Brindell - saved $work/Pictures/Brindell/brindell-.*\.png$" "$work/title-shot.txt" ||
  { echo "the title did not say where the screenshot went: $(cat "$work/title-shot.txt")"; exit 1; }
grep -q "^Brindell - sound off" "$work/title-sound.txt" ||
  { echo "the title did not say the sound is off: $(cat "$work/title-sound.txt")"; exit 1; }
for shot in "${shots[@]}"; do
  ihdr=$(od -An -tx1 -j16 -N10 "$shot" | tr -d ' \n')
  [ "$ihdr" = "00000500000003c00802" ] || { echo "$shot is not a 1280 x 960 RGB PNG ($ihdr)"; exit 1; }
done
echo ok
