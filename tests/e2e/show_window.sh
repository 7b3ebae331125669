#!/usr/bin/env bash
# The show in a real window (under Xvfb): M holds the show until the carol
# phrase that plays has ended, and meanwhile the window stays live:
# PrintScreen saves the screen and a quit request (what closing the window
# sends) ends the program at once, with status 0.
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
SDL_AUDIODRIVER=dummy "$2" > out.txt 2> err.txt &
pid=$!
for _ in $(seq 1 100); do xdotool search --name '^Brindell$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 10.5                       # the title screen
xdotool type --delay 150 4fdf    # an outline, F, the dark fill, F: the show
sleep 1.5                        # the first carol phrase plays for about 8 s
xdotool type m                   # music off: the show waits for the phrase to end
sleep 1
xdotool key Print
sleep 0.7
ls brindell-*.png > shots.txt 2>/dev/null
start=$(date +%s%N)
kill -TERM $pid
wait $pid
echo $? > status.txt
echo $(( ($(date +%s%N) - start) / 1000000 )) > quit_ms.txt
DRIVE
timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/drive.sh" "$work" "$build/brindell"
status=$(cat "$work/status.txt" 2>/dev/null)
[ "$status" = 0 ] || { echo "exit status '$status', wanted 0"; cat "$work/err.txt"; exit 1; }
[ -s "$work/shots.txt" ] || { echo "PrintScreen during the wait saved nothing"; exit 1; }
quit_ms=$(cat "$work/quit_ms.txt")
[ "$quit_ms" -lt 1000 ] || { echo "the quit request took ${quit_ms} ms during the wait"; exit 1; }
[ -s "$work/err.txt" ] && { echo "unexpected stderr:"; cat "$work/err.txt"; exit 1; }
echo "ok: during the wait PrintScreen saved $(head -1 "$work/shots.txt"), the quit took ${quit_ms} ms"
