#!/usr/bin/env bash
# The real program in a real window (under Xvfb): the title screen, Q in the
# first stage, the closing screen, a key, and a clean exit with status 0.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"

cat > "$work/drive.sh" <<'DRIVE'
start_program
sleep 3
xdotool type q          # during the title: read by the first stage, which quits
sleep 9
xdotool key Print       # the closing screen
sleep 1
xdotool type x          # ends the closing screen's wait and the program
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill $pid; echo "still running" > status.txt; exit 0; fi
wait $pid
echo $? > status.txt
DRIVE
run_session
expect_clean_exit
ls "$work"/brindell-*.png >/dev/null 2>&1 || { echo "no screenshot of the closing screen"; exit 1; }
echo ok
