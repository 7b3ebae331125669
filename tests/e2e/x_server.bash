# A private virtual X server for one end-to-end test. Sourced by the tests,
# not run itself. Xvfb picks a free display number itself (-displayfd) and
# takes that number's lock atomically, so tests started side by side never
# race for one display the way `xvfb-run -a` does.

# Skips the test (status 77, which CTest counts as skipped) when Xvfb or
# xdotool is missing, saying so on one line: $1 when given.
need_x_tools() {
  if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "skipped: ${1:-needs Xvfb and xdotool}"
    exit 77
  fi
}

# Starts the server with one screen of the size given (WxHxDEPTH), waits up
# to 30 s for it to name its display, and exports DISPLAY. Call
# stop_x_server from the exit trap.
start_x_server() {
  x_server_dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$x_server_dir/display" >"$x_server_dir/log" 2>&1 &
  x_server_pid=$!
  local number="" _
  for _ in $(seq 1 300); do
    # read fails until the line is complete.
    IFS= read -r number <"$x_server_dir/display" && [[ $number =~ ^[0-9]+$ ]] && break
    number=""
    kill -0 "$x_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    echo "the virtual X server did not start:"
    cat "$x_server_dir/log"
    exit 1
  fi
  export DISPLAY=":$number"
}

stop_x_server() {
  if [ -n "${x_server_pid:-}" ]; then
    kill "$x_server_pid" 2>/dev/null
    wait "$x_server_pid" 2>/dev/null
    x_server_pid=""
  fi
  [ -n "${x_server_dir:-}" ] && rm -rf "$x_server_dir"
  return 0
}
