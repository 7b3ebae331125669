#!/usr/bin/env bash
# The real window on a small screen (1024 x 600, a panel of 27 px at the
# top, as a netbook's desktop has it): the first window lies in the work
# area with room above it for a title bar, in the 4:3 shape. Moved and
# resized, it comes back so at the next start; a place kept from a screen
# that is no longer there brings the window back onto this one.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1" 1024x600x24
# The work area a desktop's panel leaves, as its window manager tells it.
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 27, 1024, 573" || fail "could not set the work area"
area_top=27
area_bottom=600
place="$work/config/brindell/window"

geometry() { eval "$(xdotool getwindowgeometry --shell "$w")"; }
stop() {
  kill -TERM "$pid"
  end_program
  expect_clean_exit
}
on_screen() {
  [ "$X" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ "$Y" -ge "$area_top" ] && [ $((Y + HEIGHT)) -le "$area_bottom" ] ||
    fail "$1: the window ${WIDTH}x${HEIGHT} at $X,$Y leaves the work area"
}

start_program
geometry
on_screen "the first window"
# A title bar of a desktop of today, 30 px or more, fits above it.
[ $((Y - 30)) -ge "$area_top" ] || fail "the first window at $X,$Y leaves no room for a title bar"
[ $((WIDTH * 3 - HEIGHT * 4)) -le 4 ] && [ $((HEIGHT * 4 - WIDTH * 3)) -le 4 ] ||
  fail "the first window is ${WIDTH}x${HEIGHT}, not 4:3"

xdotool windowmove "$w" 150 80 windowsize "$w" 720 500
for _ in $(seq 1 50); do geometry; [ "$X,$Y,$WIDTH,$HEIGHT" = "150,80,720,500" ] && break; sleep 0.1; done
stop
[ -f "$place" ] || fail "the window's place was not kept in $place"
start_program
geometry
[ "$X,$Y,$WIDTH,$HEIGHT" = "150,80,720,500" ] || fail "the window came back ${WIDTH}x${HEIGHT} at $X,$Y"
stop

# Kept from a screen to the right of this one, unplugged since.
printf 'x=1500\ny=200\nwidth=800\nheight=600\nfullscreen=0\n' >"$place"
start_program
geometry
on_screen "a place from a screen no longer there"
stop
echo ok
