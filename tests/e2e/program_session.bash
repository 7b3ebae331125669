# What the end-to-end scripts that drive the real program in a window share.
# Sourced by them, not run itself (the tests are the *.sh files beside it).

# Checks that the program, its data file, xvfb-run and xdotool are there
# (or skips the test), and makes $work: a fresh folder holding the data
# file, removed at exit.
prepare_session() {
  build=$(cd "$1" && pwd)
  [ -x "$build/brindell" ] && [ -f "$build/BRINDELL.DAT" ] || { echo "skipped: brindell or its data file was not built"; exit 0; }
  if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
    echo "skipped: needs xvfb-run and xdotool"
    exit 0
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp "$build/BRINDELL.DAT" "$work/"
}

# Runs $work/drive.sh in $work under a virtual X server. The drive script
# starts the program with start_program, then presses keys with xdotool.
run_session() {
  PROGRAM="$build/brindell" timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c 'source "$1"; cd "$2"; source drive.sh' session "${BASH_SOURCE[0]}" "$work"
}

# In a drive script: starts brindell, silent, with its screenshots going to
# Pictures/Brindell in the work folder, and waits for its window: $pid, $w.
start_program() {
  SDL_AUDIODRIVER=dummy XDG_PICTURES_DIR="$PWD/Pictures" "$PROGRAM" > out.txt 2> err.txt &
  pid=$!
  for _ in $(seq 1 100); do w=$(xdotool search --name '^Brindell$' 2>/dev/null) && break; sleep 0.1; done
}

# In a drive script: waits up to 10 s for the program to end and writes its
# exit status to status.txt ("still running" when it had to be killed).
finish_program() {
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then kill $pid; echo "still running" > status.txt; return; fi
  wait $pid
  echo $? > status.txt
}

# After the session: the status the drive script wrote was 0 and nothing
# went to the error stream.
expect_clean_exit() {
  local status
  status=$(cat "$work/status.txt" 2>/dev/null)
  [ "$status" = 0 ] || { echo "exit status '$status', wanted 0"; cat "$work/err.txt"; exit 1; }
  [ -s "$work/err.txt" ] && { echo "unexpected stderr:"; cat "$work/err.txt"; exit 1; }
  return 0
}
