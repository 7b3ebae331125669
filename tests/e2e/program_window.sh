#!/usr/bin/env bash
# The real program in a real window (under Xvfb), through every stage: the
# title, an outline and its fill, a stand, a star, a steady and a flashing
# light, an ornament, the show (a screenshot by PrintScreen), Start over, Q
# in the first stage, the closing screen with a screenshot by F12 (the title
# says where both went), F1 (the title says the sound is off), a key, and a
# clean exit with status 0.
# ctest cost: 25
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"
expected_screen layout 'wait 12000'
expected_screen closing 'wait 12000 "q" wait 6000'

start_program
wait_screen layout 30 "the title screen did not give way to the first stage"
# outline, F, dark fill, F; stand 1, F; star 1, F; a dark cyan light, F, F;
# a yellow flashing light, F, F; a star ornament, F; then F1, so that the
# show's start can be seen: it switches the sound on again.
xdotool type --delay 300 4fdf1f1fapffypff3pf
xdotool key F1
wait_title "$sound_off" 20 "F1 in the ornament stage did not switch the sound off"
xdotool type f
wait_title "$sound_on" 10 "the show did not begin with the sound on again"
screenshot Print
show_shot=$shot
xdotool type s
wait_screen layout 10 "Start over did not bring back the first stage"
xdotool type q # its click waits for the carol phrase to end
wait_screen closing 40 "Q in the first stage did not lead to the closing screen"
screenshot F12
closing_shot=$shot
title_shot=$shot_title
xdotool key F1 # trapped until the end
wait_title "$sound_off" 10 "F1 at the closing screen did not switch the sound off"
xdotool type x # ends the closing screen's wait and the program
end_program
expect_clean_exit

[[ $title_shot =~ ^Brindell\ -\ saved\ "$work"/Pictures/Brindell/brindell-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$ ]] ||
  fail "the title did not say the screenshot went to Pictures/Brindell: $title_shot"
cmp -s "$closing_shot" expected/closing.png || fail "F12 did not save the closing screen: $closing_shot"
for f in "$show_shot" "$closing_shot"; do
  ihdr=$(od -An -tx1 -j16 -N10 "$f" | tr -d ' \n')
  [ "$ihdr" = "00000500000003c00802" ] || fail "$f is not a 1280 x 960 RGB PNG ($ihdr)"
done
echo ok
