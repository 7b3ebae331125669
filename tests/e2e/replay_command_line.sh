#!/usr/bin/env bash
# brindell-replay's command line at its edges: each refusal is one clear
# line and status 2, before any run; an output that cannot be written is one
# line and a failed run; a device or a pipe named as an output is written
# into, never replaced.
set -u
build=$1
replay="$(cd "$build" && pwd)/brindell-replay"
[ -x "$replay" ] || { echo "skipped: $replay was not built"; exit 77; }
[ -f "$build/BRINDELL.DAT" ] || { echo "skipped: no data file in $build"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/BRINDELL.DAT" "$dir/"
cd "$dir" || exit 1
echo 'wait 100' >short.txt
fail() { echo "$*"; exit 1; }

# A run that refuses: status 2 and exactly this one line on stderr.
refused() {
  local want=$1
  shift
  local err status
  err=$(timeout 20 "$replay" "$@" 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "$*: status $status, wanted 2 ($err)"
  [ "$err" = "$want" ] || fail "$*: said '$err', wanted '$want'"
}
mkdir folder
refused "brindell-replay: --dir needs a folder" --dir "" short.txt
refused "brindell-replay: --dir nowhere: no such folder" --dir nowhere short.txt
refused "brindell-replay: folder is a folder, not a script" folder
refused "brindell-replay: --free takes a number of bytes, at most 18446744073709551615" \
  --free 99999999999999999999999 short.txt
refused "brindell-replay: --shot needs a file name" --shot "" short.txt
# An endless script stops at its first overlong token, in bounded memory.
refused "/dev/zero:1: a word or key name is longer than 4096 characters" /dev/zero
echo 'wait 86400000' >day.txt
refused "brindell-replay: --wav: the run may last 24:00:06, longer than the 12:25:39 a WAV file can hold" \
  --wav day.wav day.txt
[ ! -e day.wav ] || fail "a refused --wav left a file"

# An output that cannot be written: one line, a failed run, nothing left.
err=$(timeout 20 "$replay" --trace no/trace.txt short.txt 2>&1 >/dev/null)
status=$?
[ "$status" -ne 0 ] || fail "--trace into a missing folder: status 0"
[ "$err" = "brindell-replay: cannot write $dir/no/trace.txt: No such file or directory" ] ||
  fail "--trace into a missing folder said: $err"

# --wav /dev/stdout: into a pipe, a stream whose sizes are unknown; into a
# file, the file whole with its sizes.
head=$(timeout 20 "$replay" --wav /dev/stdout short.txt | od -A n -t x1 -N 44 | tr -d ' \n')
[ "${head:0:16}" = "52494646ffffffff" ] || fail "--wav into a pipe began: ${head:0:16}"
[ "${head:80:8}" = "ffffffff" ] || fail "--wav into a pipe gave the data size ${head:80:8}"
timeout 20 "$replay" --wav /dev/stdout short.txt >piped.wav || fail "--wav /dev/stdout into a file: status $?"
size=$(stat -c %s piped.wav)
data=$(od -A n -t u4 -j 40 -N 4 piped.wav | tr -d ' ')
[ "$data" -eq $((size - 44)) ] || fail "--wav /dev/stdout into a file: data size $data for a file of $size"

# As root a device named as an output was once replaced by a file: one of
# our own, never the system's, shows it is written into instead.
if [ "$(id -u)" -eq 0 ] && mknod full c 1 7 2>/dev/null; then
  for option in --shot --trace --wav; do
    err=$(timeout 20 "$replay" "$option" full short.txt 2>&1 >/dev/null)
    status=$?
    [ "$status" -ne 0 ] || fail "$option onto a full device: status 0"
    [ -c full ] || fail "$option replaced the device with a file"
    case $err in "brindell-replay: cannot write $dir/full"*) ;; *) fail "$option onto a full device said: $err" ;; esac
  done
fi
echo ok
