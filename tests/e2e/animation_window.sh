#!/usr/bin/env bash
# Shift+F12 in a real window (under Xvfb), during the title screen: the
# title says an animation is being saved, and ten seconds later where it
# went; the file is a looping 640 x 480 GIF beside the screenshots, and the
# program goes on and ends cleanly.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"

cat > "$work/drive.sh" <<'DRIVE'
start_program
sleep 1
xdotool key shift+F12
sleep 0.5
xdotool getwindowname "$w" > title-saving.txt
sleep 11
xdotool getwindowname "$w" > title-saved.txt
kill -TERM $pid                        # what closing the window sends
wait $pid
echo $? > status.txt
DRIVE
run_session
expect_clean_exit
grep -qx "Brindell - saving animation..." "$work/title-saving.txt" ||
  { echo "the title did not say an animation is being saved: $(cat "$work/title-saving.txt")"; exit 1; }
gifs=("$work"/Pictures/Brindell/brindell-*.gif)
[ ${#gifs[@]} -eq 1 ] && [ -f "${gifs[0]}" ] || { echo "Shift+F12 left no brindell-*.gif in Pictures/Brindell"; exit 1; }
grep -qx "Brindell - saved ${gifs[0]}" "$work/title-saved.txt" ||
  { echo "the title did not say where the animation went: $(cat "$work/title-saved.txt")"; exit 1; }
[ "$(head -c 6 "${gifs[0]}")" = GIF89a ] || { echo "${gifs[0]} is not a GIF89a"; exit 1; }
size=$(od -An -tu2 -j6 -N4 "${gifs[0]}" | tr -s ' ' | sed 's/^ //')
[ "$size" = "640 480" ] || { echo "${gifs[0]} is $size, wanted 640 480"; exit 1; }
grep -q NETSCAPE2.0 "${gifs[0]}" || { echo "${gifs[0]} does not loop"; exit 1; }
[ -z "$(ls "$work"/Pictures/Brindell/*.part 2>/dev/null)" ] || { echo "a scratch file was left"; exit 1; }
echo "ok: Shift+F12 saved $(basename "${gifs[0]}") ($(stat -c %s "${gifs[0]}") bytes)"
