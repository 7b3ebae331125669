#!/usr/bin/env bash
# --continue given what is not a journal's file (an endless device, a pipe
# no one writes, a folder) says so in the title at once and starts a new
# tree: nothing is read without end, nothing waits.
set -u
source "$(dirname "$0")/program_session.bash"
prepare_session "$1"
mkfifo pipe.journal
mkdir folder.journal
for given in /dev/zero pipe.journal folder.journal; do
  start_program --continue "$given"
  wait_title "^Brindell - could not continue $(basename "$given"): it is not a file" 10 \
    "--continue $given did not say it was not a journal's file"
  kill -TERM "$pid"
  end_program
  [ "$status" = 0 ] || fail "exit status $status, wanted 0"
  grep -q "could not continue" err.txt || fail "the error stream does not say it either"
done
echo "ok: /dev/zero, a pipe and a folder refused at once"
