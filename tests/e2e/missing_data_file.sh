#!/usr/bin/env bash
# Without its data file the real program prints exactly its two lines on the
# terminal, says on the error stream every folder it looked in, never opens
# a window, and exits with status 1. Started with no terminal at all (as
# from a file manager), it shows all that in a message box too, which a key
# closes, and which goes when the program is ended from outside.
set -u
source "$(dirname "$0")/x_server.bash"
build=$1
[ -x "$build/brindell" ] || { echo "skipped: $build/brindell was not built"; exit 77; }
dir=$(mktemp -d)
export XDG_STATE_HOME="$dir/state"  # no journal in the home folder
export HOME="$dir/home"             # no layouts folder in the real one
trap 'rm -rf "$dir"' EXIT
# A copy of the program away from the build's data file.
mkdir -p "$dir/bin" "$dir/work" "$HOME"
cp "$build/brindell" "$dir/bin/"
bin="$dir/bin/brindell"
# No display at all: had it tried to open a window, it would say so and the
# output would differ.
out=$(cd "$dir/work" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
      timeout 20 "$bin" 2>"$dir/stderr")
status=$?
expected=$'File BRINDELL.DAT required for execution.\nIt is not in the current directory.'
if [ "$status" -ne 1 ]; then echo "exit status $status, wanted 1"; cat "$dir/stderr"; exit 1; fi
if [ "$out" != "$expected" ]; then printf 'stdout was:\n%s\n' "$out"; exit 1; fi
[ "$(wc -l <"$dir/stderr")" -eq 1 ] || { echo "wanted one line on stderr:"; cat "$dir/stderr"; exit 1; }
for place in "$dir/work" "$dir/bin" "$dir/share/brindell"; do
  grep -qF "$place" "$dir/stderr" || { echo "stderr does not name $place:"; cat "$dir/stderr"; exit 1; }
done

need_x_tools "the message box check needs Xvfb and xdotool (the terminal check passed)"
command -v xwininfo >/dev/null || { echo "skipped: the message box check needs xwininfo (the terminal check passed)"; exit 77; }
start_x_server 1280x1024x24
trap 'stop_x_server; rm -rf "$dir"' EXIT
cat >"$dir/box.sh" <<'BOX'
cd "$1"
(cd work && SDL_AUDIODRIVER=dummy exec "$2") </dev/null >out.txt 2>err.txt &
pid=$!
# SDL's message box is a plain X window named "Brindell" (in UTF-8, which
# xdotool's search does not read); keys reach it once it is shown.
for _ in $(seq 1 300); do
  box=$(xwininfo -root -tree | awk '/"Brindell"/ { print $1; exit }')
  [ -n "$box" ] && xwininfo -id "$box" | grep -q "Map State: IsViewable" && break
  box=""
  sleep 0.1
done
if [ -n "$box" ]; then
  echo "box shown" >box.txt
  kill -0 $pid 2>/dev/null && echo "waiting for a key" >>box.txt
  if [ "${3:-}" = end ]; then
    # Ended from outside while the box is up: the box goes with it.
    kill -TERM $pid
    for _ in $(seq 1 50); do xwininfo -root -tree | grep -q '"Brindell"' || break; sleep 0.1; done
    xwininfo -root -tree | grep -q '"Brindell"' && echo "box outlived the program" >>box.txt
  else
    xdotool mousemove --window "$box" 10 10 # with no window manager the focus follows the pointer
    xdotool key Return
  fi
fi
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill $pid; echo "still running" >>box.txt; }
wait $pid
echo "status $?" >>box.txt
BOX
timeout 60 bash "$dir/box.sh" "$dir" "$bin"
grep -q "box shown" "$dir/box.txt" || { echo "no message box without a terminal"; cat "$dir/box.txt"; exit 1; }
grep -q "waiting for a key" "$dir/box.txt" || { echo "the message box did not wait for a key"; cat "$dir/box.txt"; exit 1; }
grep -q "status 1" "$dir/box.txt" || { echo "after the message box:"; cat "$dir/box.txt"; exit 1; }
timeout 60 bash "$dir/box.sh" "$dir" "$bin" end
grep -q "box shown" "$dir/box.txt" || { echo "no message box the second time"; cat "$dir/box.txt"; exit 1; }
grep -q "outlived" "$dir/box.txt" && { echo "the message box outlived the program ended from outside"; exit 1; }
echo ok
