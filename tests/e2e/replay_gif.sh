#!/usr/bin/env bash
# brindell-replay --gif: the file is a looping GIF of the size --scale gives,
# and one that cannot be written is an error on standard error, a non-zero
# status and no file, partial or whole.
set -u
build=$(cd "$1" && pwd)
replay="$build/brindell-replay"
[ -x "$replay" ] || { echo "skipped: $replay was not built"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }
printf 'wait 1000\n' >"$dir/script.txt"
run() { timeout 30 "$replay" --dir "$build" --after 0 "$@" "$dir/script.txt"; }
# Width and height of a GIF's screen, as two numbers.
size() { od -An -tu2 -j6 -N4 "$1" | tr -s ' ' | sed 's/^ //'; }

run --gif "$dir/a.gif" --gif-seconds 0.5 || fail "--gif: status $?"
[ "$(head -c 6 "$dir/a.gif")" = GIF89a ] || fail "a.gif is not a GIF89a"
[ "$(size "$dir/a.gif")" = "640 480" ] || fail "a.gif is $(size "$dir/a.gif"), wanted 640 480"
grep -q NETSCAPE2.0 "$dir/a.gif" || fail "a.gif does not loop"
run --gif "$dir/b.gif" --gif-seconds 0.5 --scale 2 || fail "--scale 2: status $?"
[ "$(size "$dir/b.gif")" = "1280 960" ] || fail "b.gif is $(size "$dir/b.gif"), wanted 1280 960"

for bad in "$dir/missing/c.gif" "$dir"; do
  err=$(run --gif "$bad" 2>&1 >/dev/null)
  status=$?
  [ "$status" -ne 0 ] || fail "--gif $bad: status 0"
  case "$err" in "brindell-replay: cannot write $bad: "*) ;; *) fail "--gif $bad said: $err" ;; esac
done
[ -z "$(find "$dir" -name '*.part')" ] || fail "a scratch file was left: $(find "$dir" -name '*.part')"
[ ! -e "$dir/missing" ] && [ ! -e "$dir.part" ] || fail "the missing folder was made, or a scratch file left beside the folder"

for args in "--gif-seconds 0" "--gif-seconds 601" "--gif-seconds x" "--gif"; do
  # shellcheck disable=SC2086
  timeout 10 "$replay" $args "$dir/script.txt" >/dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "$args: status $status, wanted 2"
done
echo ok
