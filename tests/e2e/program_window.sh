#!/usr/bin/env bash
# The real program in a real window (under Xvfb): the title screen, Q in the
# first stage, the closing screen with a screenshot by PrintScreen and one by
# F12 into the pictures folder (the title says where), F1 (the title says the
# sound is off), a key, and a clean exit with status 0.
set -u
build=$(cd "$1" && pwd)
[ -x "$build/brindell" ] && [ -f "$build/BRINDELL.DAT" ] || { echo "skipped: brindell or its data file was not built"; exit 0; }
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  echo "skipped: needs xvfb-run and xdotool"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/BRINDELL.DAT" "$work/"

cat > "$work/drive.sh" <<'DRIVE'
cd "$1"
SDL_AUDIODRIVER=dummy XDG_PICTURES_DIR="$1/Pictures" "$2" > out.txt 2> err.txt &
pid=$!
for _ in $(seq 1 100); do w=$(xdotool search --name '^Brindell$' 2>/dev/null) && break; sleep 0.1; done
sleep 3
xdotool type q          # during the title: read by the first stage, which quits
sleep 9
xdotool key Print       # the closing screen
sleep 1.2               # the next second: another name
xdotool key F12
sleep 0.5
xdotool getwindowname "$w" > title-shot.txt
xdotool key F1          # trapped until the end: the sound goes off
sleep 0.5
xdotool getwindowname "$w" > title-sound.txt
xdotool type x          # ends the closing screen's wait and the program
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill $pid; echo "still running" > status.txt; exit 0; fi
wait $pid
echo $? > status.txt
DRIVE
timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/drive.sh" "$work" "$build/brindell"
status=$(cat "$work/status.txt" 2>/dev/null)
[ "$status" = 0 ] || { echo "exit status '$status', wanted 0"; cat "$work/err.txt"; exit 1; }
[ -s "$work/err.txt" ] && { echo "unexpected stderr:"; cat "$work/err.txt"; exit 1; }
shots=("$work"/Pictures/Brindell/brindell-*.png)
[ ${#shots[@]} -eq 2 ] && [ -f "${shots[1]}" ] || { echo "PrintScreen and F12 did not leave two screenshots in Pictures/Brindell"; exit 1; }
grep -q "^Brindell - saved $work/Pictures/Brindell/brindell-.*\.png$" "$work/title-shot.txt" ||
  { echo "the title did not say where the screenshot went: $(cat "$work/title-shot.txt")"; exit 1; }
grep -q "^Brindell - sound off" "$work/title-sound.txt" ||
  { echo "the title did not say the sound is off: $(cat "$work/title-sound.txt")"; exit 1; }
for shot in "${shots[@]}"; do
  ihdr=$(od -An -tx1 -j16 -N10 "$shot" | tr -d ' \n')
  [ "$ihdr" = "00000500000003c00802" ] || { echo "$shot is not a 1280 x 960 RGB PNG ($ihdr)"; exit 1; }
done
echo ok
