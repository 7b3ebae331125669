#!/usr/bin/env bash
# Key to click in the window: from the key event (XTest) to the click's first
# sample in what SDL's disk audio driver writes, for one or more brindell
# binaries in turn, in one X server (an old build beside a new one), with the
# device resting (keys more than 2 s apart: it rests a second after the
# last sound) and running (keys 0.6 s apart, the clicks keeping it going).
#
#   bench_sound_latency [--presses N] [--buffer FRAMES] [brindell ...]
#
# "handed" is when the click's first sample reached the driver: the moment
# its buffer was written plus its place in the buffer (sound_key_probe).
# "played" adds one device buffer, as a real device plays a buffer one
# buffer after it takes it. The buffer is what the driver writes at a time,
# read off the stream; --buffer FRAMES sets it instead. Without binaries it
# measures the brindell beside it; the first is held to the aim (the exit
# status says whether it met it). Each runs from a scratch folder with the
# BRINDELL.DAT beside it, continuing a journal that leaves it in the first
# stage, where D switches the draw mode with a click.
set -u
presses=20
buffer=0
bins=()
while [ $# -gt 0 ]; do
  case "$1" in
    --presses) presses=$2; shift 2 ;;
    --buffer) buffer=$2; shift 2 ;;
    *) bins+=("$(realpath "$1")"); shift ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
[ ${#bins[@]} -gt 0 ] || bins=("$here/brindell")
for tool in sound_key_probe disk_audio_unbuffered.so; do
  [ -e "$here/$tool" ] || { echo "bench_sound_latency: skipped: $tool was not built (XTest missing?)"; exit 0; }
done
command -v xdotool >/dev/null || { echo "bench_sound_latency: skipped: no xdotool"; exit 0; }

if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "bench_sound_latency: skipped: no display and no xvfb-run"; exit 0; }
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --presses "$presses" --buffer "$buffer" "${bins[@]}"
fi

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A journal of the first stage: the title screen passed, one D.
printf '# brindell journal 1\nstart 43200\nat 9500\n"d"\nat 9700\n' >"$work/first-stage.journal"

echo "key to click, $presses keys each way (SDL disk audio driver):"
printf '    %-8s %-22s %-22s %s\n' "device" "handed median / worst" "played median / worst" "buffer"
status=0
i=0
for bin in "${bins[@]}"; do
  echo "  $bin"
  dir="$work/run$i"
  i=$((i + 1))
  mkdir -p "$dir/home"
  cp "$(dirname "$bin")/BRINDELL.DAT" "$dir/" 2>/dev/null || cp "$here/BRINDELL.DAT" "$dir/" 2>/dev/null ||
    { echo "bench_sound_latency: no BRINDELL.DAT beside $bin or $0"; exit 1; }
  cp "$work/first-stage.journal" "$dir/"
  (cd "$dir" && HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_STATE_HOME="$dir/home/.state" \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/sound.f32" LD_PRELOAD="$here/disk_audio_unbuffered.so" \
    exec "$bin" --continue "$dir/first-stage.journal" >out 2>err) &
  pid=$!
  w=""
  for _ in $(seq 1 200); do
    w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  if [ -z "$w" ]; then
    echo "    no window"; cat "$dir/err"; status=1
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""
    continue
  fi
  sleep 1
  for way in resting:2500 running:600; do
    "$here/sound_key_probe" --window "$w" --file "$dir/sound.f32" --presses "$presses" --gap-ms "${way#*:}" \
      --buffer "$buffer" >"$dir/${way%%:*}" 2>&1 || status=1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
  for way in resting running; do
    f=$dir/$way
    if ! grep -q '^handed ' "$f"; then
      printf '    %-8s %s\n' "$way" "$(cat "$f")"
      continue
    fi
    read -r _ hm hw < <(grep '^handed ' "$f")
    read -r _ pm pw < <(grep '^played ' "$f")
    read -r _ frames bms < <(grep '^buffer ' "$f")
    read -r _ heard unheard rested < <(grep '^presses ' "$f")
    printf '    %-8s %7.1f / %5.1f ms      %7.1f / %5.1f ms      %s frames (%s ms); rested before %s of %s keys%s\n' \
      "$way" "$hm" "$hw" "$pm" "$pw" "$frames" "$bms" "$rested" "$((heard + unheard))" \
      "$([ "$unheard" -gt 0 ] && echo "; $unheard keys never clicked")"
    if [ "$bin" = "${bins[0]}" ] && [ "$(echo "$hm > 15 || $hw > 25 || $pm > 25 || $unheard > 0" | bc -l)" -eq 1 ]; then
      echo "    MISSED the aim"
      status=1
    fi
  done
done
echo "  aim (for the first): handed <= 15 ms median and 25 ms worst, played <= 25 ms median, every key heard"
exit $status
