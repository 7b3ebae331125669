#!/usr/bin/env bash
# The session journal, end to end, in a real window (under Xvfb) with a
# sound device (SDL's dummy driver): a session driven by real key events
# through every stage into the show, with F12 in several stages and twice
# while the lights flash and the carols play, then Q; brindell-replay
# --shots on its journal writes every one of those pictures again, pixel for
# pixel. --continue then shows the closing screen it was left on; Ctrl+Z
# takes back the Q (the show again) and Ctrl+Y puts it back.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"
expected_screen layout 'wait 12000'

start_past_title
wait_screen layout 30 "the window did not go on in the first stage"
shots=()
xdotool type --delay 200 4fd
screenshot F12 && shots+=("$shot")                # the foliage
# F: the stand, the topper and the steady lights pass; a yellow flashing
# light placed twice, F ends the run.
xdotool type --delay 200 ffffyp666p
screenshot F12 && shots+=("$shot")                # the placing run
xdotool type --delay 200 ff
screenshot F12 && shots+=("$shot")                # the ornaments
xdotool type f
wait_title "$sound_on" 10 "the show did not begin"
sleep 1.5 # into the carols, the lights flashing
screenshot F12 && shots+=("$shot")
sleep 0.7
screenshot F12 && shots+=("$shot")
xdotool type q
expected_screen closing 'wait 12000 "q" wait 6000'
wait_screen closing 30 "Q in the show did not lead to the closing screen"
screenshot F12 && shots+=("$shot")
kill -TERM "$pid"                           # what closing the window sends
end_program
expect_clean_exit

journals=(state/brindell/brindell-*.journal)
[ ${#journals[@]} -eq 1 ] && [ -f "${journals[0]}" ] || fail "no journal in state/brindell"
journal=${journals[0]}
# Every screenshot, those the waits took included, is in the journal.
taken=(Pictures/Brindell/brindell-*.png)
[ "$(grep -c '^shot ' "$journal")" -eq ${#taken[@]} ] ||
  fail "the journal names $(grep -c '^shot ' "$journal") shots, ${#taken[@]} were taken"

# The replay writes every screenshot again, under its name.
mkdir again
"$build/brindell-replay" --dir "$work" --shots again --after 0 "$journal" >replay.log 2>&1 ||
  fail "brindell-replay could not replay the journal: $(cat replay.log)"
for s in "${taken[@]}"; do
  cmp -s "$s" "again/$(basename "$s")" || fail "the replay's $(basename "$s") is not the window's"
done
echo "ok: ${#taken[@]} screenshots written again by the replay, pixel for pixel, ${#shots[@]} of them in stages and the show"

# --continue: the closing screen again at once, and the session goes on.
closing_shot=${shots[-1]}
start_program --continue
screenshot F12
cmp -s "$shot" "$closing_shot" || fail "--continue did not show the closing screen it was left on: $shot"
xdotool key ctrl+z
wait_title '^Brindell - Undone: Q' 10 "Ctrl+Z did not take back the Q"
screenshot F12
cmp -s "$shot" "$closing_shot" && fail "after Ctrl+Z the closing screen is still shown"
xdotool key ctrl+y
wait_title '^Brindell - Redone: Q' 10 "Ctrl+Y did not put the Q back"
wait_screen closing 20 "after Ctrl+Y the closing screen did not come back"
kill -TERM "$pid"
end_program
expect_clean_exit
echo "ok: --continue, Ctrl+Z and Ctrl+Y"
