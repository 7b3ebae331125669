#!/usr/bin/env bash
# The window's own pixels, read back from a virtual X server, after a frame
# drawn whole and frames of small rectangles (tests/window/window_pixels.cpp).
set -uo pipefail
source "$(dirname "$0")/x_server.bash"
build=$(cd "${1:?build dir}" && pwd)
probe="$build/test_window_pixels"
if [ ! -x "$probe" ]; then
  echo "skipped: $probe was not built (SDL2 or X11 missing?)"
  exit 77
fi
need_x_tools
trap 'stop_x_server' EXIT
start_x_server 1280x1024x24
SDL_AUDIODRIVER=dummy timeout 60 "$probe"
