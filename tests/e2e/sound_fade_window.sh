#!/usr/bin/env bash
# The window closed while the carols play: the sound stream (SDL's disk
# audio driver, which writes what the device would play) ends in a fade,
# as a note's end does, not cut off at full level.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"
expected_screen layout 'wait 12000'
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" HOME="$work/home" XDG_STATE_HOME="$work/state" \
  XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/Pictures" XDG_DOCUMENTS_DIR="$work/Documents" \
  "$build/brindell" --continue "$(past_title_journal)" >out.txt 2>err.txt &
pid=$!
deadline=$(($(now_ms) + 30000))
until w=$(xdotool search --onlyvisible --name '^Brindell' 2>/dev/null | head -1) && [ -n "$w" ]; do
  [ "$(now_ms)" -lt $deadline ] || fail "no window within 30 s"
  sleep 0.1
done
wait_screen layout 30 "the window did not go on in the first stage"
xdotool type --delay 200 4fd
xdotool type --delay 200 ffffyp666p
xdotool type --delay 200 fff
wait_title "$sound_on" 10 "the show did not begin"
sleep 3 # into the carols
kill -TERM "$pid"
end_program
expect_clean_exit
# The stream as 32-bit floats: the last sample that sounds is all but
# silent, and 5 ms before it the carol was sounding.
read -r sounded last before < <(od -An -f -v -w4 sound.raw | awk '
  { v = $1 + 0; a = v < 0 ? -v : v; s[++n] = a; if (a > 0.05) loud++ }
  END { e = n; while (e > 240 && s[e] == 0) e--; printf "%d %.4f %.4f\n", loud, s[e], s[e - 240] }')
[ "$sounded" -gt 48000 ] || fail "hardly anything sounded ($sounded loud samples)"
awk -v l="$last" -v b="$before" 'BEGIN { exit !(l < 0.02 && b > 0.05) }' ||
  fail "the stream does not end in a fade: its last sample $last, 5 ms before $before"
echo "ok: the stream ends in a fade ($before to $last)"
