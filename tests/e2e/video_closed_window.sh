#!/usr/bin/env bash
# The window closed while Ctrl+F12's video is still being recorded: the
# video is dropped, leaving no file and no scratch file, the error stream
# says so, and the program ends at once with status 0.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"
[ -x "$build/test_webm_info" ] || { echo "skipped: built without videos"; exit 77; }

start_program
xdotool key ctrl+F12
wait_title '^Brindell - saving video\.\.\.$' 10 "the title did not say a video is being saved"
sleep 1
kill -TERM "$pid" # what closing the window sends
end_program
[ "$status" = 0 ] || fail "exit status $status, wanted 0"
grep -q '^brindell: the window closed before the video was made: .*\.webm was not saved$' err.txt ||
  fail "the error stream did not say the video was dropped"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "more than that on the error stream"
[ -z "$(ls -A "$work"/Pictures/Brindell 2>/dev/null)" ] || fail "something was left: $(ls -A "$work"/Pictures/Brindell)"
echo ok
