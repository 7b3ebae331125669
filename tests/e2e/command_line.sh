#!/usr/bin/env bash
# --help and --version answer on standard output and end with status 0
# without opening a window; any other argument is refused with status 2.
set -u
build=$1
bin="$(cd "$build" && pwd)/brindell"
replay="$(cd "$build" && pwd)/brindell-replay"
[ -x "$bin" ] || { echo "skipped: $bin was not built"; exit 77; }
version=$(sed -n 's/^project(Brindell VERSION \([0-9.]*\).*/\1/p' "$2/CMakeLists.txt")
fail() { echo "$*"; exit 1; }
# No display: a program that tried to open a window would fail differently.
run() { env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 10 "$@"; }

out=$(run "$bin" --version) || fail "--version: status $?"
[ "$out" = "brindell $version" ] || fail "--version printed: $out"
out=$(run "$replay" --version) || fail "replay --version: status $?"
[ "$out" = "brindell-replay $version" ] || fail "replay --version printed: $out"
out=$(run "$bin" --help) || fail "--help: status $?"
[ "$(printf '%s\n' "$out" | wc -l)" -le 12 ] || fail "--help is not one short paragraph"
grep -q 'Alt+Enter' <<<"$out" || fail "--help does not name the window keys"

err=$(run "$bin" --bogus 2>&1 >/dev/null)
status=$?
[ "$status" -eq 2 ] || fail "--bogus: status $status, wanted 2"
[ "$err" = "brindell: unknown option '--bogus'
usage: brindell [--continue [FILE] | --help | --version]" ] || fail "--bogus said: $err"
echo ok
