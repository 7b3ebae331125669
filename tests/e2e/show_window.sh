#!/usr/bin/env bash
# The show in a real window (under Xvfb): M holds the show until the carol
# phrase that plays has ended, and meanwhile the window stays live:
# PrintScreen saves the screen and a quit request (what closing the window
# sends) ends the program at once, with status 0.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"

cat > "$work/drive.sh" <<'DRIVE'
start_program
sleep 10.5                       # the title screen
xdotool type --delay 250 4fdffffff  # an outline, F, the dark fill, F, the five decorating stages: the show
sleep 1.5                        # the first carol phrase plays for about 8 s
xdotool type m                   # music off: the show waits for the phrase to end
sleep 1
xdotool key Print
sleep 0.7
ls Pictures/Brindell/brindell-*.png > shots.txt 2>/dev/null
start=$(date +%s%N)
kill -TERM $pid
wait $pid
echo $? > status.txt
echo $(( ($(date +%s%N) - start) / 1000000 )) > quit_ms.txt
DRIVE
run_session
expect_clean_exit
[ -s "$work/shots.txt" ] || { echo "PrintScreen during the wait saved nothing"; exit 1; }
quit_ms=$(cat "$work/quit_ms.txt")
[ "$quit_ms" -lt 1000 ] || { echo "the quit request took ${quit_ms} ms during the wait"; exit 1; }
echo "ok: during the wait PrintScreen saved $(head -1 "$work/shots.txt"), the quit took ${quit_ms} ms"
