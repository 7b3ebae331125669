#!/usr/bin/env bash
# brindell-replay --video from the command line: a WebM file, progress on
# standard error for a long one, and a video that cannot be written or a
# length out of range said as every other output's and option's are.
set -u
build=$(cd "$1" && pwd)
replay="$build/brindell-replay"
[ -x "$replay" ] || { echo "skipped: $replay was not built"; exit 77; }
if "$replay" --video /dev/null - </dev/null 2>&1 | grep -q "built without videos"; then
  echo "skipped: built without videos"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }
printf 'wait 1000\n' >"$dir/script.txt"
run() { timeout 60 "$replay" --dir "$build" "$@" "$dir/script.txt"; }

err=$(run --after 11 --video "$dir/a.webm" 2>&1 >/dev/null) || fail "--video: status $?"
[ "$(od -A n -t x1 -N 4 "$dir/a.webm" | tr -d ' ')" = 1a45dfa3 ] || fail "a.webm is not an EBML file"
grep -q webm "$dir/a.webm" || fail "a.webm is not a WebM file"
[ "$err" = "brindell-replay: video 10 s of 12 s" ] || fail "a 12-second video said: $err"
err=$(run --after 2 --video "$dir/b.webm" --video-seconds 1 2>&1 >/dev/null) || fail "--video-seconds: status $?"
[ -z "$err" ] || fail "a short video said: $err"
[ "$(stat -c %s "$dir/b.webm")" -lt "$(stat -c %s "$dir/a.webm")" ] || fail "the last second is no shorter than the run"

for bad in "$dir/missing/c.webm" "$dir"; do
  err=$(run --video "$bad" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 1 ] || fail "--video $bad: status $status, wanted 1"
  case "$err" in "brindell-replay: cannot write $bad: "*) ;; *) fail "--video $bad said: $err" ;; esac
done
[ -z "$(find "$dir" -name '*.part')" ] || fail "a scratch file was left: $(find "$dir" -name '*.part')"

for args in "--video-seconds 0" "--video-seconds 86401" "--video-seconds x" "--video" "--video="; do
  # shellcheck disable=SC2086
  timeout 10 "$replay" $args "$dir/script.txt" >/dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "$args: status $status, wanted 2"
done
echo ok
