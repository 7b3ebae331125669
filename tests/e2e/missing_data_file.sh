#!/usr/bin/env bash
# Without its data file the real program prints exactly two lines on the
# terminal, never opens a window, and exits with status 1.
set -u
build=$1
bin="$(cd "$build" && pwd)/brindell"
[ -x "$bin" ] || { echo "skipped: $bin was not built"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# No display at all: had it tried to open a window, it would say so and the
# output would differ.
out=$(cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
      timeout 20 "$bin" 2>"$dir/stderr")
status=$?
expected=$'File BRINDELL.DAT required for execution.\nIt is not in the current directory.'
if [ "$status" -ne 1 ]; then echo "exit status $status, wanted 1"; cat "$dir/stderr"; exit 1; fi
if [ "$out" != "$expected" ]; then printf 'stdout was:\n%s\n' "$out"; exit 1; fi
if [ -s "$dir/stderr" ]; then echo "unexpected stderr:"; cat "$dir/stderr"; exit 1; fi
echo ok
