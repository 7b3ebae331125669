#!/usr/bin/env bash
# The real window host, end to end, through brindell-demo: no display gives
# one clear line and status 1; under SDL's dummy driver it runs and ends
# cleanly on a quit request; under Xvfb (with xdotool) real key presses
# reach it, PrintScreen writes a 4:3 PNG, and switching to text mode
# closes the window and prints to the terminal; a window destroyed from
# outside ends it with status 0.
set -uo pipefail
source "$(dirname "$0")/x_server.bash"
build=$(cd "${1:?build dir}" && pwd)
demo="$build/brindell-demo"
if [ ! -x "$demo" ]; then
  echo "skipped: $demo was not built (SDL2 missing?)"
  exit 77
fi
work=$(mktemp -d)
trap 'stop_x_server; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; for f in out err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }

# Waits (up to $2 seconds) for file $1 to contain text $3.
wait_for() {
  for _ in $(seq 1 $(( $2 * 20 ))); do grep -q "$3" "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}

# 1. No display at all.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$demo" >out 2>err
status=$?
[ "$status" -eq 1 ] || fail "without a display: status $status, expected 1"
[ "$(wc -l <err)" -eq 1 ] || fail "without a display: expected exactly one line on stderr"
grep -q "^brindell: cannot open a window: .*(is a display available?)$" err || fail "without a display: unclear message"
grep -q "opening the window" out || fail "text before the window did not reach the terminal"
echo "ok: no display -> one line, status 1"

# 2. SDL's dummy video driver: runs until asked to quit, then ends with 0.
SDL_VIDEODRIVER=dummy timeout 20 "$demo" >out 2>err &
pid=$!
wait_for out 10 "opening the window" || fail "dummy driver: the demo did not start"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "dummy driver: the demo ended by itself"
kill -TERM "$pid"  # SDL turns this into a quit request, as closing the window does
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "dummy driver: status $status after a quit request, expected 0"
[ ! -s err ] || fail "dummy driver: unexpected stderr output"
echo "ok: dummy driver -> runs, quits with status 0"

# 3. A real X server, when there is one to start and a way to press keys.
need_x_tools "the keyboard and screenshot checks need Xvfb and xdotool (the checks above passed)"
start_x_server 1920x1080x24
rm -f out err
# One session: start the demo, wait for its window ($w) to be shown, run the
# actions given, then wait up to 10 s for it to end and note its status.
cat >session.sh <<'SESSION'
"$1" >out 2>err &
pid=$!
for _ in $(seq 1 300); do
  w=$(xdotool search --onlyvisible --name '^Brindell$' 2>/dev/null | head -1) && [ -n "$w" ] && break
  sleep 0.1
done
[ -n "$w" ] || echo "no window shown within 30 s" >>err
# saved: waits up to 10 s for the title to say a screenshot was saved.
saved() {
  for _ in $(seq 1 200); do
    case "$(xdotool getwindowname "$w" 2>/dev/null)" in "Brindell - saved "*) return 0 ;; esac
    sleep 0.05
  done
  echo "the title never said a screenshot was saved" >>err
}
eval "$2"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill -TERM "$pid"; echo "still running after: $2" >>err; }
wait "$pid"
echo "status $?" >>out
SESSION
# No pictures folder named and no ~/Pictures: the screenshot goes to
# Brindell in the home folder, never the current folder.
mkdir -p "$work/home"
env -u XDG_PICTURES_DIR HOME="$work/home" XDG_CONFIG_HOME="$work/no-config" timeout 60 \
  bash session.sh "$demo" "xdotool key Print; saved; xdotool type --delay 30 X" || true
grep -q "status 0" out || fail "under Xvfb: the demo did not end with status 0 after X"
grep -q "switched to text mode" out || fail "under Xvfb: text mode output did not reach the terminal"
shots=(home/Brindell/brindell-[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9].png)
[ -f "${shots[0]}" ] || fail "under Xvfb: PrintScreen wrote no ~/Brindell/brindell-YYYYMMDD-HHMMSS.png"
[ -z "$(ls brindell-*.png 2>/dev/null)" ] || fail "under Xvfb: a screenshot was written into the current folder"
# The PNG header: 1280 x 960, the window's 4:3 shape, 8-bit RGB (colour type 2).
ihdr=$(od -An -tx1 -j16 -N10 "${shots[0]}" | tr -d ' \n')
[ "$ihdr" = "00000500000003c00802" ] || fail "under Xvfb: screenshot is not a 1280 x 960 RGB PNG ($ihdr)"
[ ! -s err ] || fail "under Xvfb: unexpected stderr output"
echo "ok: Xvfb -> keys reach the program, PrintScreen saves ${shots[0]}, text mode closes the window"

# 4. A window destroyed from outside ends the program as a close does.
rm -f out err
timeout 60 bash session.sh "$demo" 'xdotool windowclose "$w"' || true
grep -q "status 0" out || fail "a window destroyed from outside: not status 0"
[ ! -s err ] || fail "a window destroyed from outside: unexpected stderr output"
echo "ok: Xvfb -> a window destroyed from outside ends the program with status 0"
