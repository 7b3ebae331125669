#!/usr/bin/env bash
# brindell.exe as the zip has it, under wine in a window on Xvfb: the title
# screen gives way to the first stage, an outline is drawn and filled and the
# stand stage comes; Q there leads to the closing screen and a key ends the
# program with status 0. Each screen is known by an F12 picture equal to
# the one the native brindell-replay draws for the same keys. Run by
# tests/windows/run (WINDOWS_BUILD NATIVE_BUILD WORK), wine's prefix set.
set -u
win=$1 native=$2
source "$(dirname "$0")/../e2e/x_server.bash"
need_x_tools
work=$(mktemp -d "$3/window.XXXXXX")
pid=""
trap 'status=$?; [ -n "$pid" ] && kill "$pid" 2>/dev/null; stop_x_server; exit $status' EXIT
fail() {
  echo "        $*"
  [ -s "$work/err.txt" ] && sed 's/^/        | /' "$work/err.txt"
  exit 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

mkdir -p "$work/expected" "$work/app"
(cd "$work/app" && unzip -q "$win"/brindell-*-windows-x64.zip) || fail "the zip did not unpack"
exe=$(ls "$work"/app/*/brindell.exe)
expected() { # NAME SCRIPT
  printf '%s\n' "$2" >"$work/expected/$1.txt"
  "$native/brindell-replay" --dir "$native" --scale 2 --after 1 --shot "$work/expected/$1.png" \
    "$work/expected/$1.txt" >/dev/null 2>&1 || fail "the native replay could not draw the $1 screen"
}
expected layout 'wait 12000'
expected stand 'wait 12000 "4fdf" wait 2000'
expected closing 'wait 12000 "4fdf" wait 2000 "q" wait 6000'

start_x_server 1280x1024x24
(cd "$work" && SDL_AUDIODRIVER=dummy wine "$exe" >out.txt 2>err.txt) &
pid=$!
deadline=$(($(now_ms) + 60000))
until w=$(xdotool search --onlyvisible --name '^Brindell( - .*)?$' 2>/dev/null | head -1) && [ -n "$w" ]; do
  kill -0 "$pid" 2>/dev/null || fail "brindell.exe ended before it showed a window"
  [ "$(now_ms)" -lt $deadline ] || fail "no window named Brindell within 60 s"
  sleep 0.1
done

shot="" # the last F12 picture, as a path here
f12() {
  local before=$shot title file deadline=$(($(now_ms) + 10000))
  xdotool key --window "$w" F12 2>/dev/null
  while :; do
    title=$(xdotool getwindowname "$w" 2>/dev/null)
    file=${title##* - saved }
    if [ "$file" != "$title" ]; then
      file=$(winepath -u "$file" 2>/dev/null)
      if [ "$file" != "$before" ] && [ -f "$file" ]; then
        shot=$file
        return 0
      fi
    fi
    kill -0 "$pid" 2>/dev/null || fail "F12 saved no picture: the program ended"
    [ "$(now_ms)" -lt $deadline ] || fail "F12 saved no picture within 10 s (the title read '$title')"
    sleep 0.05
  done
}
wait_screen() { # NAME SECONDS
  local deadline=$(($(now_ms) + $2 * 1000))
  until f12 && cmp -s "$shot" "$work/expected/$1.png"; do
    [ "$(now_ms)" -lt $deadline ] || fail "after $2 s the window did not show the $1 screen: $shot"
    sleep 0.3
  done
}

wait_screen layout 40
xdotool type --window "$w" --delay 300 4fdf 2>/dev/null
wait_screen stand 20
xdotool type --window "$w" q 2>/dev/null
wait_screen closing 40
xdotool type --window "$w" x 2>/dev/null
deadline=$(($(now_ms) + 15000))
while kill -0 "$pid" 2>/dev/null; do
  [ "$(now_ms)" -lt $deadline ] || fail "brindell.exe was still running 15 s after the closing screen's key"
  sleep 0.05
done
wait "$pid"
status=$?
pid=""
[ "$status" = 0 ] || fail "brindell.exe ended with status $status, wanted 0"
rm -rf "$work"
