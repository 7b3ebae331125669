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
usage: brindell [--continue [FILE] | --list | --help | --version]" ] || fail "--bogus said: $err"
# --list lists the trees kept, without a window: none at first, then a tree
# drawn with the replay tool's help is found again where it was left.
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
out=$(XDG_STATE_HOME=$state run "$bin" --list) || fail "--list: status $?"
[ "$out" = "No tree is kept in $state/brindell yet." ] || fail "--list with no tree said: $out"
mkdir -p "$state/brindell"
cp "$2/tests/fuzz/corpus/journal/quit.journal" "$state/brindell/brindell-20261224-180000.journal"
out=$(XDG_STATE_HOME=$state run "$bin" --list) || fail "--list: status $?"
[[ "$out" == *"1. worked on "*", begun 2026-12-24 18:00; "* ]] || fail "--list said: $out"
[[ "$out" == *"brindell --continue '$state/brindell/brindell-20261224-180000.journal'"* ]] || fail "--list said: $out"
echo ok
