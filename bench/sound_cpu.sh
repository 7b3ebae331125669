#!/usr/bin/env bash
# What the window's sound costs: the CPU of the whole brindell process (every
# thread) over N seconds waiting for a key in the first stage (no sound), in
# the show of a tree with lights at the default pace, and in the show of a
# tree without lights, for one or more binaries started side by side in one
# X server, so that an old build and a new one are measured under the same
# load.
#
#   bench_sound_cpu [--seconds N] [--audio DRIVER] [brindell ...]
#
# DRIVER is SDL's audio driver (default disk, written to /dev/null). Each
# state is reached at once with `brindell --continue` of a journal made
# here: the decorated tree of docs/ (19 flashing lights, steady lights and
# ornaments), a plain tree with none, or the first stage only. Without
# binaries it measures the brindell beside it; the first is held to the aim
# (the exit status says whether it met it). Each binary runs from a
# scratch folder holding the BRINDELL.DAT beside it, or else the one beside
# this script.
set -u
seconds=10
audio=disk
bins=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --audio) audio=$2; shift 2 ;;
    *) bins+=("$(realpath "$1")"); shift ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
[ ${#bins[@]} -gt 0 ] || bins=("$here/brindell")
[ -f "$here/bench_sound_cpu_tree.txt" ] || { echo "bench_sound_cpu: no bench_sound_cpu_tree.txt beside $0"; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "bench_sound_cpu: skipped: no display and no xvfb-run"; exit 0; }
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --seconds "$seconds" --audio "$audio" "${bins[@]}"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The journals, in the key-script language: version 1 needs no checks. The
# decorated tree's own pictures are left out.
head='# brindell journal 1\nstart 43200\n'
{ printf "$head"; grep -v '^shot ' "$here/bench_sound_cpu_tree.txt"; } >"$work/show.journal"
printf "$head"'wait 9500\ngap 200\n"4fdffffff"\nwait 1000\n' >"$work/show-unlit.journal"
printf "$head"'at 9500\n"d"\nat 9700\n' >"$work/waiting.journal"

# Nanoseconds on a CPU, every thread.
nanos() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.0f\n", t }'; }

# measure STATE: every binary continuing STATE.journal, side by side; after
# a few seconds to settle, the CPU % of one core of each over $seconds s,
# into $work/STATE.K.
measure() {
  local state=$1 k dir
  pids=()
  for k in "${!bins[@]}"; do
    dir="$work/$state$k"
    mkdir -p "$dir/home"
    cp "$(dirname "${bins[$k]}")/BRINDELL.DAT" "$dir/" 2>/dev/null || cp "$here/BRINDELL.DAT" "$dir/" 2>/dev/null ||
      { echo "bench_sound_cpu: no BRINDELL.DAT beside ${bins[$k]} or $0"; exit 1; }
    cp "$work/$state.journal" "$dir/"
    (cd "$dir" && HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_STATE_HOME="$dir/home/.state" \
      SDL_AUDIODRIVER=$audio SDL_DISKAUDIOFILE=/dev/null exec "${bins[$k]}" --continue "$dir/$state.journal" >out 2>err) &
    pids+=($!)
  done
  # The journal replays unseen in a moment; then the state runs live.
  sleep 5
  local -a n0
  for k in "${!pids[@]}"; do n0[$k]=$(nanos "${pids[$k]}"); done
  local start wall
  start=$(date +%s.%N)
  sleep "$seconds"
  wall=$(echo "$(date +%s.%N) - $start" | bc -l)
  for k in "${!pids[@]}"; do
    if kill -0 "${pids[$k]}" 2>/dev/null; then
      echo "($(nanos "${pids[$k]}") - ${n0[$k]}) / 1000000000 / $wall * 100" | bc -l >"$work/$state.$k"
    else
      echo "ended early: $(head -c 200 "$work/$state$k/err")" >"$work/$state.$k"
    fi
  done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  pids=()
}

for state in waiting show show-unlit; do measure "$state"; done

echo "CPU of the whole process, % of one core over $seconds s, SDL audio driver '$audio':"
printf '  %12s %12s %20s  %s\n' "waiting" "show" "show without lights" "brindell"
for k in "${!bins[@]}"; do
  row=()
  for state in waiting show show-unlit; do
    v=$(cat "$work/$state.$k")
    if [[ $v =~ ^[0-9.]+$ ]]; then row+=("$(printf '%.3f %%' "$v")"); else row+=("$v"); fi
  done
  printf '  %12s %12s %20s  %s\n' "${row[@]}" "${bins[$k]}"
done
echo "  aim (for the first): show <= 0.8 %, show without lights <= 0.35 %"
show=$(cat "$work/show.0") unlit=$(cat "$work/show-unlit.0")
if ! [[ $show =~ ^[0-9.]+$ && $unlit =~ ^[0-9.]+$ ]] || [ "$(echo "$show > 0.8 || $unlit > 0.35" | bc -l)" -eq 1 ]; then
  echo "  MISSED the aim"
  exit 1
fi
