#!/usr/bin/env bash
# --help (-h) and --version answer on standard output and end with status 0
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
grep -q 'Alt+Enter' <<<"$out" || fail "--help does not name the window keys"
[ "$(run "$bin" -h)" = "$out" ] || fail "-h is not --help"
out=$(run "$replay" --help) || fail "replay --help: status $?"
grep -q 'brindell-replay(6)' <<<"$out" || fail "replay --help does not name its own page: $out"

err=$(run "$bin" --bogus 2>&1 >/dev/null)
status=$?
[ "$status" -eq 2 ] || fail "--bogus: status $status, wanted 2"
[ "$err" = "brindell: unknown option '--bogus'
usage: brindell [--continue [FILE] | --help | --version]" ] || fail "--bogus said: $err"
echo ok
