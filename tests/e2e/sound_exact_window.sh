#!/usr/bin/env bash
# What the window plays is what the replay of its journal writes: a session
# of clicks in the stages and 26 s of the show in a real window (under Xvfb),
# its sound through SDL's disk audio driver (what the device would play),
# then the window closed; brindell-replay --wav of that session's own journal
# gives the same notes, sample for sample, none held or cut, and the stream
# ends in a fade. test_sound_runs compares the two and reports every run.
# ctest cost: 33
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"
compare="$build/test_sound_runs"
[ -x "$compare" ] || { echo "skipped: test_sound_runs was not built"; exit 77; }
expected_screen layout 'wait 12000'

audio_driver=disk
start_past_title
wait_screen layout 30 "the window did not go on in the first stage"
# D switches the draw mode, with a click: clicks close together, one after
# the device has rested, two in quick succession (six in all, so the mode is
# as it was).
xdotool type --delay 300 ddd
sleep 1.5
xdotool key d
sleep 2
xdotool type --delay 150 dd
# Through the stages with a click at each, two flashing lights, the show.
xdotool type --delay 200 4fd
xdotool type --delay 200 ffffyp666p
xdotool type --delay 200 fff
# Long enough for the disk driver's drift against the clock to pass the
# 50 ms that is taken up at once, as well as the small take-ups before it.
sleep 26
kill -TERM "$pid" # what closing the window sends
end_program
expect_clean_exit

journals=(state/brindell/brindell-*.journal)
[ ${#journals[@]} -eq 1 ] && [ -f "${journals[0]}" ] || fail "no journal in state/brindell"
# --after 0: the replay ends where the window was closed.
"$build/brindell-replay" --dir "$work" --after 0 --wav replay.wav --trace trace.txt "${journals[0]}" >replay.log 2>&1 ||
  fail "brindell-replay could not replay the journal: $(cat replay.log)"
# The show begins with its three short notes before the carols.
show_ms=$(awk '$2 == "play" && $3 == "\"mbo0c64o1c64o2c64\"" { print $1; exit }' trace.txt)
end_ms=$(tail -1 trace.txt | awk '{ print $1 }')
[ -n "$show_ms" ] || fail "the replay of the journal never reached the show (trace.txt)"
[ $((end_ms - show_ms)) -ge 24000 ] || fail "the show lasted $((end_ms - show_ms)) ms, not 24 s"

"$compare" sound.f32 replay.wav "$show_ms" >report.txt 2>&1
status=$?
# The first runs that are not the same, and the totals; report.txt has
# every run.
grep -E '^ *[0-9]+ ' report.txt | grep -v -E ' same( |$)' | head -30
grep -v -E '^ *[0-9]+ ' report.txt
[ "$status" = 0 ] || fail "the window's sound is not the replay's (every run: $work/report.txt)"
echo "ok: every show note of the window's $(((end_ms - show_ms) / 1000)) s show is the replay's, sample for sample"
