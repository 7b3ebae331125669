#!/usr/bin/env bash
# A click on a menu line of the real window (under Xvfb) presses that line's
# key, through the black bars of a window that is not 4:3: a click on the
# tree or on a bar presses none, one on "(F)  Finished" drops the outline as
# F does, and one on "(R) Random" fills it.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"
expected_screen layout 'wait 12000'
expected_screen dropped 'wait 12000 "f" wait 1000'
expected_screen filled 'wait 12000 "f" wait 1000 "r" wait 1000'

start_past_title
wait_screen layout 30 "the window did not go on in the first stage"
# Wider than 4:3: bars left and right of the picture.
xdotool windowsize --sync "$w" 1200 600 2>/dev/null || xdotool windowsize "$w" 1200 600
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$w")"
fh=$HEIGHT
fw=$((fh * 4 / 3))
[ "$fw" -le "$WIDTH" ] || { fw=$WIDTH; fh=$((fw * 3 / 4)); }
fx=$(((WIDTH - fw) / 2))
fy=$(((HEIGHT - fh) / 2))
[ "$fx" -gt 10 ] || fail "the window is ${WIDTH}x${HEIGHT}: no bars to click on"
# click ROW COLUMN: the middle of that text cell of the screen.
click() {
  xdotool mousemove --window "$w" $((fx + ((($2 - 1) * 8 + 4) * fw) / 640)) $((fy + ((($1 - 1) * 14 + 7) * fh) / 350)) click 1
}
click 21 50                                      # the tree area
xdotool mousemove --window "$w" $((fx / 2)) $((fy + fh * 300 / 350)) click 1   # the bar left of "(F)"
sleep 0.5
screenshot Print
screen_is layout || fail "a click off the menu lines changed the screen: $shot"
click 21 3                                       # "(F)  Finished  (Q) Quit"
wait_screen dropped 20 "a click on (F) did not drop the outline"
click 10 12                                      # "(R) Random"
wait_screen filled 30 "a click on (R) did not fill the outline"
kill -TERM "$pid"
end_program
expect_clean_exit
echo ok
