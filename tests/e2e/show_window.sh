#!/usr/bin/env bash
# The show in a real window (under Xvfb): M holds the show until the carol
# phrase that plays has ended, so a key pressed meanwhile (S, Start over)
# waits for the phrase's end; and meanwhile the window stays live:
# PrintScreen saves the screen and a quit request (what closing the window
# sends) ends the program at once, with status 0.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"
expected_screen layout 'wait 12000'
expected_screen show 'wait 12000 "4fdffffff" wait 2000'

start_past_title
wait_screen layout 30 "the window did not go on in the first stage"
# An outline, F, the dark fill, F, four of the five decorating stages; F1,
# so that the show's start can be seen, as it switches the sound on again;
# the fifth stage's F: the show.
xdotool type --delay 250 4fdfffff
xdotool key F1
wait_title "$sound_off" 20 "F1 did not switch the sound off before the show"
xdotool type f
wait_title "$sound_on" 10 "the show did not begin with the sound on again"
began=$(now_ms)
sleep 1 # into the first carol phrase, which plays for about 8 s
xdotool type m
wait_title "$sound_off" 10 "M in the show did not switch the music off"
screenshot Print
screen_is show || fail "PrintScreen during the wait did not save the show: $shot"
during_wait=$shot

# S now waits in the key buffer until the phrase has ended: the screen shows
# the show for seconds after it, then the first stage.
xdotool type s
pressed=$(now_ms)
held_ms=0
while :; do
  screenshot Print
  if screen_is layout; then
    started_over_ms=$(($(now_ms) - began))
    break
  fi
  screen_is show || fail "after S the screen was neither the show nor the first stage: $shot"
  held_ms=$(($(now_ms) - pressed))
  [ $held_ms -lt 30000 ] || fail "S did not start over within 30 s: the show is held for good"
  sleep 0.3
done
[ $held_ms -ge 2000 ] ||
  fail "S started over at once, not when the carol phrase ended (the show was last seen ${held_ms} ms after S): M did not hold the show"

# Once more to the show (the sound is still off from M), M, and a quit
# request while the show is held.
xdotool type --delay 250 4fdffffff
wait_title "$sound_on" 20 "the second show did not begin with the sound on again"
sleep 1 # into the carol phrase
xdotool type m
wait_title "$sound_off" 10 "M in the second show did not switch the music off"
start=$(now_ms)
kill -TERM "$pid"
end_program
quit_ms=$(($(now_ms) - start))
expect_clean_exit
[ "$quit_ms" -lt 1000 ] || fail "the quit request took ${quit_ms} ms during the wait"
echo "ok: during the wait PrintScreen saved $during_wait; S was held ${held_ms} ms and started over" \
  "${started_over_ms} ms into the show; the quit took ${quit_ms} ms"
