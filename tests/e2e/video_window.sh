#!/usr/bin/env bash
# Ctrl+F12 in a real window (under Xvfb), in the show: the title says a
# video is being saved, refuses a second one meanwhile, and says where it
# went once the thirty seconds are recorded and made; the file is a WebM
# that libwebm parses, 1280 x 960 at 30 a second for 30 s with its sound,
# beside the screenshots; the program goes on and ends cleanly.
# ctest cost: 35
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"
info="$build/test_webm_info"
[ -x "$info" ] || { echo "skipped: built without videos"; exit 77; }
expected_screen layout 'wait 12000'

start_past_title
wait_screen layout 30 "the window did not go on in the first stage"
# An outline, F, the dark fill, F, the five decorating stages: the show.
xdotool type --delay 250 4fdffffff
sleep 1
xdotool key ctrl+F12
wait_title '^Brindell - saving video\.\.\.$' 10 "the title did not say a video is being saved"
xdotool key ctrl+F12
wait_title '^Brindell - already saving a video$' 10 "a second Ctrl+F12 was not refused"
wait_title '^Brindell - saved .*\.webm$' 90 "the title did not say where the video went"
saved=${title##* - saved }
saved=${saved/#\~/$HOME}
xdotool key Print # the program still takes its keys
kill -TERM "$pid" # what closing the window sends
end_program
expect_clean_exit
videos=("$work"/Pictures/Brindell/brindell-*.webm)
[ ${#videos[@]} -eq 1 ] && [ -f "${videos[0]}" ] || fail "Ctrl+F12 left no brindell-*.webm in Pictures/Brindell"
[ "$saved" = "${videos[0]}" ] || fail "the title named $saved, but the video is ${videos[0]}"
got=$("$info" "${videos[0]}") || fail "${videos[0]} does not parse as a WebM"
want='webm 1280x960 30.000 s 900 frames, sound 48000 Hz 1 channel'
[ "$got" = "$want" ] || fail "${videos[0]} holds: $got; wanted $want"
for f in "$work"/Pictures/Brindell/* "$work"/Pictures/Brindell/.[!.]*; do
  [ -e "$f" ] || continue
  case ${f##*/} in brindell-*.webm | brindell-*.png) ;; *) fail "something else was left: $f" ;; esac
done
echo "ok: Ctrl+F12 saved $(basename "${videos[0]}") ($(stat -c %s "${videos[0]}") bytes)"
