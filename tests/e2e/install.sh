#!/usr/bin/env bash
# Installs into a temporary DESTDIR and checks what lands where: the desktop
# entry and the AppStream metainfo that names it, both manual pages (every
# option and window key, where files go), and the installed programs run
# from elsewhere: the replay tool from an unrelated folder must find the
# installed data file and draw the first stage, and the program started in
# the home folder, as a desktop menu starts it, must keep its layout files
# in ~/Documents/Brindell and its screenshots in ~/Pictures/Brindell, and
# its window's class must be the desktop entry's StartupWMClass.
# ctest cost: 14
set -u
source "$(dirname "$0")/x_server.bash"
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/brindell" ] || { echo "skipped: brindell was not built"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$*"; exit 1; }

setting() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
prefix=$(setting CMAKE_INSTALL_PREFIX)
bindir=$(setting CMAKE_INSTALL_BINDIR)
datadir=$(setting BRINDELL_INSTALL_DATADIR)
version=$(sed -n 's/^project(Brindell VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
id=io.github.brindell.Brindell
DESTDIR="$tmp/root" cmake --install "$build" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "install failed"; }
root="$tmp/root$prefix"
for f in "$bindir/brindell" "$bindir/brindell-replay" "$datadir/BRINDELL.DAT" share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/man/man6/brindell.6.gz share/man/man6/brindell-replay.6.gz \
         share/doc/brindell/copyright share/doc/brindell/changelog.gz \
         share/icons/hicolor/16x16/apps/brindell.png share/icons/hicolor/256x256/apps/brindell.png; do
  [ -e "$root/$f" ] || fail "missing: $prefix/$f"
done
cmp -s "$build/BRINDELL.DAT" "$root/$datadir/BRINDELL.DAT" || fail "the installed data file differs"
entry="$root/share/applications/$id.desktop"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$wm_class" = brindell ] || fail "the desktop entry's StartupWMClass is '$wm_class', wanted brindell"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop entry not valid"
fi

# The metainfo: valid, launching the installed desktop entry, its newest
# release this version, its screenshots the pictures in docs/.
metainfo="$root/share/metainfo/$id.metainfo.xml"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --strict "$metainfo" >"$tmp/appstream.out" 2>&1 ||
    { cat "$tmp/appstream.out"; fail "metainfo not valid"; }
fi
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo: no id $id"
launched=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -n "$launched" ] && [ -f "$root/share/applications/$launched" ] || fail "metainfo launches '$launched', not installed"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "metainfo's newest release is '$newest', wanted $version"
shots=$(grep -o '<image[^>]*>[^<]*</image>' "$metainfo" | sed 's|.*/\([^/<]*\)</image>|\1|')
[ -n "$shots" ] || fail "metainfo has no screenshots"
for shot in $shots; do [ -f "$source/docs/$shot" ] || fail "metainfo's screenshot $shot is not in docs/"; done
zcat "$root/share/doc/brindell/changelog.gz" | head -1 | grep -q "^brindell ($version) " || fail "changelog: not $version"

# Both manual pages, as man shows them (no warnings), against what the
# programs themselves say.
if command -v man >/dev/null; then
  page() {
    LC_ALL=C MANWIDTH=80 man --warnings -l "$root/share/man/man6/$1.6.gz" 2>"$tmp/man.err" | tr -s ' \n' '  '
    [ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; echo "MAN WARNINGS"; }
  }
  main_page=$(page brindell)
  replay_page=$(page brindell-replay)
  help=$("$root/$bindir/brindell" --help | tr -s ' \n' '  ')
  for said in F12 PrintScreen Alt+Enter F1 "NUM LOCK" "number row" "~/Pictures/Brindell" "~/Documents/Brindell" \
              brindell-replay --help --version; do
    [[ "$main_page" == *"$said"* ]] || fail "brindell(6) does not say $said"
    [[ "$help" == *"$said"* ]] || fail "brindell --help does not say $said"
  done
  # Every option and every window key the page lists, --help lists too.
  listed=$(sed -n '/^\.SH OPTIONS/,/^\.SH KEYS/{/^\.TP/{n;p}};/^\.SH WINDOW/,/^\.SH FILES/{/^\.TP/{n;p}}' \
             "$source/data/brindell.6.in" | sed -E 's/^\.BR? //; s/"[^"]*"/ /g; s/\\-/-/g' | tr -s ' ,' '\n\n' | sort -u)
  [[ "$listed" == *Shift+F12* && "$listed" == *--continue* ]] || fail "could not read the keys of brindell(6): $listed"
  for said in $listed; do
    [[ "$help" =~ (^|[ ,])"$said"([ ,]|$) ]] || fail "brindell --help does not list $said, which brindell(6) does"
  done
  [ "$("$root/$bindir/brindell" -h)" = "$("$root/$bindir/brindell" --help)" ] || fail "brindell -h is not --help"
  replay_help=$("$root/$bindir/brindell-replay" --help)
  [[ "$replay_help" == *"brindell-replay(6)"* ]] || fail "brindell-replay --help does not name its own page"
  for said in "NUM LOCK is off: press it, or use the number keys 1-9" "unknown option '--bogus'" \
              "Use the keypad with NUM LOCK on, or the number keys 1-9" \
              "$prefix/$datadir/BRINDELL.DAT" "$prefix/$bindir/brindell"; do
    [[ "$main_page" == *"$said"* ]] || fail "brindell(6) does not say $said"
  done
  options=$("$root/$bindir/brindell-replay" --help | head -1 | grep -o -- '--[a-z]*' | sort -u)
  [ -n "$options" ] || fail "brindell-replay --help names no option"
  for said in $options --help --version; do
    [[ "$replay_page" =~ $said[^a-z] ]] || fail "brindell-replay(6) does not say $said"
  done
  [[ "$replay_page" == *"$prefix/$datadir/BRINDELL.DAT"* ]] || fail "brindell-replay(6) does not say where its data is"
  [[ "$main_page$replay_page" != *"MAN WARNINGS"* ]] || fail "manual page warnings"
fi

# From a folder with nothing in it: the data file comes from the installation.
mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
printf 'wait 9000 "4444" wait 500\n' >script.txt
"$root/$bindir/brindell-replay" --after 1 --shot first.png script.txt >"$tmp/replay.out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$tmp/replay.out"; fail "installed replay: status $status"; }
[ -s first.png ] || fail "no picture written"
# The same script run by the built tool beside the built data file gives the
# very same picture: the first stage with its outline.
"$build/brindell-replay" --dir "$build" --after 1 --shot "$tmp/expected.png" script.txt >/dev/null 2>&1
cmp -s first.png "$tmp/expected.png" || fail "the installed tool's picture differs from the built one's"
[ -z "$(ls -A "$tmp/elsewhere" | grep -v -e script.txt -e first.png)" ] || fail "the replay left files behind"

# brindell-replay(6)'s example as written, in an empty folder, with the
# installed tool: its first block is the script, its second the command.
mkdir "$tmp/example"
cd "$tmp/example"
sed -n '/^\.SH EXAMPLE/,/^\.SH SEE ALSO/p' "$source/data/brindell-replay.6.in" |
  awk '/^\.EX/ { n++; on = 1; next } /^\.EE/ { on = 0; next } on { gsub(/\\-/, "-"); print > ("block" n) }'
name=$(sed -n 's/^.*--shot \([^ ]*\) \([^ ]*\)$/\2/p' block2)
[ -n "$name" ] && mv block1 "$name" || fail "could not read brindell-replay(6)'s example"
shot=$(sed -n 's/^.*--shot \([^ ]*\) .*$/\1/p' block2)
PATH="$root/$bindir:$PATH" bash block2 >"$tmp/example.out" 2>&1 || { cat "$tmp/example.out"; fail "brindell-replay(6)'s example failed"; }
[ -s "$shot" ] || fail "brindell-replay(6)'s example wrote no $shot"

# The installed program in a window, started in a home folder of its own
# as a menu starts it: a layout saved and an F12 picture go to the user's
# folders, and nothing to the home folder itself.
need_x_tools "the installed program's window needs Xvfb and xdotool (all else passed)"
start_x_server 1280x1024x24
trap 'stop_x_server; rm -rf "$tmp"' EXIT
home="$tmp/home"
mkdir -p "$home/.config" "$home/Documents" "$home/Pictures"
printf 'XDG_DOCUMENTS_DIR="$HOME/Documents"\nXDG_PICTURES_DIR="$HOME/Pictures"\n' >"$home/.config/user-dirs.dirs"
cat >"$tmp/drive.sh" <<'DRIVE'
cd "$HOME"
SDL_AUDIODRIVER=dummy "$PROGRAM" >"$OUT/out.txt" 2>"$OUT/err.txt" &
pid=$!
for _ in $(seq 1 100); do w=$(xdotool search --name '^Brindell$' 2>/dev/null) && break; sleep 0.1; done
sleep 10.5                          # the title screen
xdotool type --delay 200 2222ss     # a few rows, then the save dialog's name prompt
xdotool type --delay 200 fir
xdotool key Return
sleep 0.5
xdotool key F12
sleep 0.5
xdotool getwindowname "$w" >"$OUT/title.txt"
command -v xprop >/dev/null && xprop -id "$w" WM_CLASS >"$OUT/class.txt"
kill -TERM $pid                     # as a desktop's logout ends it
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill -KILL $pid; echo "still running" >"$OUT/status.txt"; exit; }
wait $pid
echo $? >"$OUT/status.txt"
DRIVE
env -u XDG_DOCUMENTS_DIR -u XDG_PICTURES_DIR -u XDG_CONFIG_HOME HOME="$home" PROGRAM="$root/$bindir/brindell" OUT="$tmp" \
  timeout 60 bash "$tmp/drive.sh"
status=$(cat "$tmp/status.txt" 2>/dev/null)
[ "$status" = 0 ] || { cat "$tmp/err.txt"; fail "installed brindell from the home folder: status '$status'"; }
[ -s "$tmp/err.txt" ] && { cat "$tmp/err.txt"; fail "installed brindell wrote to the error stream"; }
[ -f "$home/Documents/Brindell/FIR.TRE" ] || fail "the layout did not go to ~/Documents/Brindell: $(ls -R "$home")"
pictures=("$home"/Pictures/Brindell/brindell-*.png)
[ -f "${pictures[0]}" ] || fail "the F12 picture did not go to ~/Pictures/Brindell: $(ls -R "$home")"
grep -q "^Brindell - saved ~/Pictures/Brindell/brindell-.*\.png$" "$tmp/title.txt" ||
  fail "the title did not say where the picture went: $(cat "$tmp/title.txt")"
if [ -f "$tmp/class.txt" ]; then
  grep -q "\"$wm_class\"" "$tmp/class.txt" || fail "the window's class is not the desktop entry's: $(cat "$tmp/class.txt")"
fi
[ "$(ls "$home")" = "$(printf 'Documents\nPictures')" ] ||
  fail "files left in the home folder: $(ls "$home")"
echo ok
