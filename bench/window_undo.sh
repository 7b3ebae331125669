#!/usr/bin/env bash
# Continue and undo as a person meets them in the window, under Xvfb: for
# sessions of 1, 10, 30 and 60 minutes (made by bench_journal --keep), the
# time from Ctrl+Z (and Ctrl+Y) to the title saying it was done, the median
# of five each (aim: a 30-minute undo under 0.25 s), and the continue: the
# time from starting `brindell --continue FILE` until its window answers a
# key, less the same for a session of one key.
#
#   bench_window_undo [--minutes N]
set -u
here=$(cd "$(dirname "$0")" && pwd)
minutes=(1 10 30 60)
[ "${1:-}" = --minutes ] && minutes=("$2")
for tool in xdotool bc; do
  command -v $tool >/dev/null || { echo "bench_window_undo: skipped: no $tool"; exit 0; }
done
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "bench_window_undo: skipped: no display and no xvfb-run"; exit 0; }
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$here/BRINDELL.DAT" "$work/"
cd "$work" || exit 1
for m in "${minutes[@]}"; do "$here/bench_journal" --minutes "$m" --keep "$work/made" >/dev/null || exit 1; done

now() { date +%s.%N; }
# wait_title REGEX: polls the window's title until it matches (30 s at most).
wait_title() {
  local deadline=$(($(date +%s) + 30))
  until [[ $(xdotool getwindowname "$w" 2>/dev/null) =~ $1 ]]; do
    [ "$(date +%s)" -lt $deadline ] || { echo "bench_window_undo: the title never matched $1"; exit 1; }
    sleep 0.01
  done
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# start JOURNAL: starts the window on it and presses PrintScreen as it
# appears, again each second until a picture is saved (a key before the
# window takes keys is lost; pressed more often, pictures queue and their
# notes hide the next ones): the seconds until then, in $answered.
start() {
  local began
  began=$(now)
  mkdir -p "$work/home"
  SDL_AUDIODRIVER=dummy HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
    XDG_PICTURES_DIR="$work/pictures" "$here/brindell" --continue "$1" >out 2>err &
  pid=$!
  until w=$(xdotool search --onlyvisible --name '^Brindell' 2>/dev/null | head -1) && [ -n "$w" ]; do :; done
  local pressed=0
  until [[ $(xdotool getwindowname "$w" 2>/dev/null) =~ saved ]]; do
    if [ "$(echo "$(now) - $pressed >= 1" | bc -l)" = 1 ]; then
      xdotool key Print
      pressed=$(now)
    fi
  done
  answered=$(echo "$(now) - $began" | bc -l)
  sleep 1.5 # any picture still on its way is saved
}
stop() { kill -TERM "$pid"; wait "$pid" 2>/dev/null; pid=""; }

# A session of one key.
head -7 "$work/made/${minutes[0]}-minutes.journal" >"$work/empty.journal"
bases=()
for i in 1 2 3; do start "$work/empty.journal"; bases+=("$answered"); stop; done
base=$(printf '%s\n' "${bases[@]}" | median)

status=0
printf '%-8s %11s %11s %11s\n' session "continue s" "undo s" "redo s"
for m in "${minutes[@]}"; do
  journal="$work/$m-minutes.journal"
  cp "$work/made/$m-minutes.journal" "$journal"
  start "$journal"
  first=$answered
  undos=() redos=()
  for i in 1 2 3 4 5; do
    start=$(now); xdotool key ctrl+z; wait_title 'Undone'; undos+=("$(echo "$(now) - $start" | bc -l)")
    start=$(now); xdotool key ctrl+y; wait_title 'Redone'; redos+=("$(echo "$(now) - $start" | bc -l)")
  done
  undo=$(printf '%s\n' "${undos[@]}" | median)
  redo=$(printf '%s\n' "${redos[@]}" | median)
  miss=""
  if [ "$m" = 30 ] && [ "$(echo "$undo >= 0.25" | bc -l)" = 1 ]; then miss="   aim < 0.25 s: MISSED"; status=1; fi
  printf '%4s min %11.3f %11.3f %11.3f%s\n' "$m" "$(echo "$first - $base" | bc -l)" "$undo" "$redo" "$miss"
  stop
done
echo "(the start of a session of one key, taken from each continue: $base s)"
exit $status
