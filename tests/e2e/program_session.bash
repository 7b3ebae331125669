# What the end-to-end scripts that drive the real program in a window share.
# Sourced by them, not run itself (the tests are the *.sh files beside it).
#
# Nothing waits a fixed time for the program: a wait watches the window's
# title, or screenshots (PrintScreen, which the program never reads as a
# key) compared with the very picture brindell-replay draws for the same
# keys, and fails with a message when its deadline passes.
source "$(dirname "${BASH_SOURCE[0]}")/x_server.bash"

# The title with the sound on or off; a note after it ("- saved ...") may
# still be showing.
sound_on='^Brindell( - saved .*)?$'
sound_off='^Brindell - sound off( - .*)?$'

# Checks that the program, its data file, the replay tool, Xvfb and xdotool
# are there (or skips the test), makes $work, a fresh folder holding the
# data file, goes there and starts a private X server, of one screen of
# $2 (WxHxDEPTH, 1280x1024x24 when not given). All of it goes at exit, the
# folder only when the test passed.
prepare_session() {
  build=$(cd "$1" && pwd)
  local f
  for f in brindell brindell-replay BRINDELL.DAT; do
    [ -e "$build/$f" ] || { echo "skipped: $f was not built"; exit 77; }
  done
  need_x_tools
  pid=""
  shot=""
  work=$(mktemp -d)
  trap end_session EXIT
  cp "$build/BRINDELL.DAT" "$work/"
  mkdir "$work/expected"
  cd "$work" || exit 1
  start_x_server "${2:-1280x1024x24}"
}

end_session() {
  local status=$?
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  stop_x_server
  if [ "$status" -eq 0 ]; then rm -rf "$work"; else echo "(kept for a look: $work)"; fi
}

fail() {
  echo "$*"
  [ -s "$work/err.txt" ] && { echo "--- the program's error stream:"; cat "$work/err.txt"; }
  exit 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# expected_screen NAME SCRIPT: expected/NAME.png, the screen brindell-replay
# draws a second after the key script, in the window's screenshot size.
expected_screen() {
  printf '%s\n' "$2" >"expected/$1.txt"
  "$build/brindell-replay" --dir "$work" --scale 2 --after 1 --shot "expected/$1.png" "expected/$1.txt" \
    >"expected/$1.log" 2>&1 || fail "brindell-replay could not draw the $1 screen: $(cat "expected/$1.log")"
}

# Starts brindell (with any arguments given), its sound going to SDL's
# $audio_driver (dummy unless the test sets it; the disk driver writes
# sound.f32), its screenshots to Pictures/Brindell, its layouts to
# Documents/Brindell, its journals to state/brindell and its window's place
# to config/brindell in the work folder, with a home folder of its own
# there, and waits for its window to be shown: $pid, $w.
start_program() {
  mkdir -p "$work/home"
  SDL_AUDIODRIVER=${audio_driver:-dummy} SDL_DISKAUDIOFILE="$work/sound.f32" HOME="$work/home" \
    XDG_PICTURES_DIR="$work/Pictures" XDG_DOCUMENTS_DIR="$work/Documents" \
    XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" \
    "$build/brindell" "$@" >out.txt 2>err.txt &
  pid=$!
  local deadline=$(($(now_ms) + 30000))
  until w=$(xdotool search --onlyvisible --name '^Brindell( - .*)?$' 2>/dev/null | head -1) && [ -n "$w" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before it showed a window"
    [ "$(now_ms)" -lt $deadline ] || fail "no window named Brindell within 30 s"
    sleep 0.1
  done
}

# past_title_journal: writes the journal of a session that has passed the
# title screen and waits in the first stage, and prints its name. It is in
# state/brindell, as the session's own journal: a window that goes on from it
# (--continue) adds to it what it does.
past_title_journal() {
  local journal="$work/state/brindell/brindell-past-title.journal"
  mkdir -p "${journal%/*}"
  printf '# brindell journal 1\nstart 43200\nat 12000\n' >"$journal"
  printf '%s\n' "$journal"
}

# start_past_title: start_program from past the title screen, which a test
# would otherwise sit through in real time: the journal replays at once.
start_past_title() { start_program --continue "$(past_title_journal)"; }

# wait_title REGEX SECONDS MESSAGE: waits until the window's title ($title)
# matches, or fails with the message.
wait_title() {
  local deadline=$(($(now_ms) + $2 * 1000))
  while :; do
    title=$(xdotool getwindowname "$w" 2>/dev/null)
    [[ $title =~ $1 ]] && return 0
    kill -0 "$pid" 2>/dev/null || fail "$3 (the program ended)"
    [ "$(now_ms)" -lt $deadline ] || fail "$3 (after $2 s the title read '$title')"
    sleep 0.05
  done
}

# screenshot KEY: presses PrintScreen or F12 and waits up to 10 s for the
# title to name the new picture, which is then whole: $shot, and the title
# that named it, $shot_title.
screenshot() {
  local before=$shot file deadline=$(($(now_ms) + 10000))
  xdotool key "$1"
  while :; do
    shot_title=$(xdotool getwindowname "$w" 2>/dev/null)
    file=${shot_title##* - saved }
    file=${file/#\~/$HOME}
    if [ "$file" != "$shot_title" ] && [ "$file" != "$before" ] && [ -f "$file" ]; then
      shot=$file
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || fail "$1 saved no screenshot: the program ended"
    [ "$(now_ms)" -lt $deadline ] || fail "$1 saved no screenshot within 10 s (the title read '$shot_title')"
    sleep 0.05
  done
}

# screen_is NAME: whether the last screenshot is the expected NAME screen.
screen_is() { cmp -s "$shot" "expected/$1.png"; }

# wait_screen NAME SECONDS MESSAGE: takes screenshots until one shows the
# expected NAME screen, or fails with the message.
wait_screen() {
  local deadline=$(($(now_ms) + $2 * 1000))
  while :; do
    screenshot Print
    screen_is "$1" && return 0
    [ "$(now_ms)" -lt $deadline ] || fail "$3 (after $2 s the screen was not the $1 screen: $shot)"
    sleep 0.3
  done
}

# Waits up to 10 s for the program to end: its exit status in $status.
end_program() {
  local deadline=$(($(now_ms) + 10000))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$(now_ms)" -lt $deadline ] || fail "the program was still running 10 s after it was told to end"
    sleep 0.05
  done
  wait "$pid"
  status=$?
  pid=""
}

# The program ended with status 0 and wrote nothing to its error stream.
expect_clean_exit() {
  [ "$status" = 0 ] || fail "exit status $status, wanted 0"
  [ -s err.txt ] && fail "unexpected output on the error stream"
  return 0
}
