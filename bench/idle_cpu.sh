#!/usr/bin/env bash
# The whole program waiting for a key in its first stage, in a window under
# Xvfb: the CPU of every thread of the process over N seconds (utime + stime
# and the scheduler's nanosecond count), for one or more brindell binaries
# started side by side in the same X server, so that an old build and a new
# one are measured under the same load.
#
#   bench_idle_cpu [--seconds N] [--audio DRIVER] [brindell ...]
#
# Without binaries it measures the brindell beside it. The first binary is
# held to the aim (the exit status says whether it met it); the others are
# there to compare with, an old build for instance. DRIVER is SDL's audio
# driver (default dummy). Each binary runs from a scratch folder holding the
# BRINDELL.DAT found next to it, or else the one beside this script.
set -u
seconds=10
audio=dummy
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

if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "bench_idle_cpu: skipped: no display and no xvfb-run"; exit 0; }
  args=(--seconds "$seconds" --audio "$audio")
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "${args[@]}" "${bins[@]}"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

hz=$(getconf CLK_TCK)
# utime + stime of every thread, in clock ticks.
ticks() { awk '{ s = $0; sub(/^.*\) /, "", s); split(s, f, " "); t += f[12] + f[13] } END { print t + 0 }' /proc/"$1"/task/*/stat 2>/dev/null; }
# Nanoseconds on a CPU, every thread (finer than the ticks).
nanos() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.0f\n", t }'; }
# One line per thread: its id, name and nanoseconds.
threads() {
  for task in /proc/"$1"/task/*; do
    printf '%s %s %s\n' "${task##*/}" "$(tr ' ' _ <"$task/comm" 2>/dev/null)" "$(awk '{ print $1 }' "$task/schedstat" 2>/dev/null)"
  done
}

i=0
for bin in "${bins[@]}"; do
  dir="$work/run$i"
  mkdir -p "$dir"
  cp "$(dirname "$bin")/BRINDELL.DAT" "$dir/" 2>/dev/null || cp "$here/BRINDELL.DAT" "$dir/" 2>/dev/null ||
    { echo "bench_idle_cpu: no BRINDELL.DAT beside $bin or $0"; exit 1; }
  # A home of its own: the window opens at its first size, and nothing is
  # left in the real one.
  mkdir -p "$dir/home"
  (cd "$dir" && HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_STATE_HOME="$dir/home/.state" \
    SDL_AUDIODRIVER=$audio exec "$bin" >out 2>err) &
  pids+=($!)
  i=$((i + 1))
done

# The title screen takes about 8 seconds; then the first stage waits for a key.
sleep 11
declare -a t0 n0 b0
for k in "${!pids[@]}"; do
  t0[$k]=$(ticks "${pids[$k]}")
  n0[$k]=$(nanos "${pids[$k]}")
  threads "${pids[$k]}" >"$work/before$k"
done
start=$(date +%s.%N)
sleep "$seconds"
wall=$(echo "$(date +%s.%N) - $start" | bc -l)

echo "waiting for a key in the first stage, ${seconds} s, SDL audio driver '$audio':"
status=0
for k in "${!pids[@]}"; do
  pid=${pids[$k]}
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "  ${bins[$k]}: ended early"; cat "$work/run$k/err"; status=1; continue
  fi
  t1=$(ticks "$pid")
  n1=$(nanos "$pid")
  threads "$pid" >"$work/after$k"
  pct_ticks=$(echo "($t1 - ${t0[$k]}) / $hz / $wall * 100" | bc -l)
  pct_nanos=$(echo "($n1 - ${n0[$k]}) / 1000000000 / $wall * 100" | bc -l)
  printf '  %s\n' "${bins[$k]}"
  printf '    whole process   %6.3f %% of one core (scheduler), %6.2f %% (utime + stime)   aim <= 0.3 %%\n' \
    "$pct_nanos" "$pct_ticks"
  if [ "$k" -eq 0 ] && [ "$(echo "$pct_nanos > 0.3" | bc -l)" -eq 1 ]; then
    echo "    MISSED the aim"
    status=1
  fi
  # Thread by thread (a thread started during the run counts from 0).
  awk -v wall="$wall" 'NR == FNR { before[$1] = $3; next }
    { printf "      %-16s %6.3f %%\n", $2, ($3 - before[$1]) / 1e9 / wall * 100 }' "$work/before$k" "$work/after$k"
done
exit $status
