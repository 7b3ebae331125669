#!/usr/bin/env bash
# Shift+F12 in a real window (under Xvfb), during the title screen: the
# title says an animation is being saved, and ten seconds later where it
# went; the file is a looping 640 x 480 GIF beside the screenshots, and the
# program goes on and ends cleanly.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"

start_program
xdotool key shift+F12
wait_title '^Brindell - saving animation\.\.\.$' 10 "the title did not say an animation is being saved"
wait_title '^Brindell - saved .*\.gif$' 30 "the title did not say where the animation went"
saved=${title##* - saved }
saved=${saved/#\~/$HOME}
kill -TERM "$pid"                        # what closing the window sends
end_program
expect_clean_exit
gifs=("$work"/Pictures/Brindell/brindell-*.gif)
[ ${#gifs[@]} -eq 1 ] && [ -f "${gifs[0]}" ] || fail "Shift+F12 left no brindell-*.gif in Pictures/Brindell"
[ "$saved" = "${gifs[0]}" ] || fail "the title named $saved, but the animation is ${gifs[0]}"
[ "$(head -c 6 "${gifs[0]}")" = GIF89a ] || fail "${gifs[0]} is not a GIF89a"
size=$(od -An -tu2 -j6 -N4 "${gifs[0]}" | tr -s ' ' | sed 's/^ //')
[ "$size" = "640 480" ] || fail "${gifs[0]} is $size, wanted 640 480"
grep -q NETSCAPE2.0 "${gifs[0]}" || fail "${gifs[0]} does not loop"
[ -z "$(ls "$work"/Pictures/Brindell/*.part 2>/dev/null)" ] || fail "a scratch file was left"
echo "ok: Shift+F12 saved $(basename "${gifs[0]}") ($(stat -c %s "${gifs[0]}") bytes)"
