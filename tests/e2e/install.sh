#!/usr/bin/env bash
# Installs into a temporary DESTDIR, checks what lands where, validates the
# desktop entry and runs the installed replay tool from an unrelated folder:
# it must find the installed data file and draw the first stage.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/brindell" ] || { echo "skipped: brindell was not built"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$*"; exit 1; }

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
DESTDIR="$tmp/root" cmake --install "$build" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "install failed"; }
root="$tmp/root$prefix"
for f in bin/brindell bin/brindell-replay share/brindell/BRINDELL.DAT share/applications/brindell.desktop \
         share/man/man6/brindell.6 share/doc/brindell/copyright \
         share/icons/hicolor/16x16/apps/brindell.png share/icons/hicolor/256x256/apps/brindell.png; do
  [ -e "$root/$f" ] || fail "missing: $prefix/$f"
done
cmp -s "$build/BRINDELL.DAT" "$root/share/brindell/BRINDELL.DAT" || fail "the installed data file differs"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/share/applications/brindell.desktop" || fail "desktop entry not valid"
fi
if command -v man >/dev/null; then
  MANWIDTH=80 man -l "$root/share/man/man6/brindell.6" 2>"$tmp/man.err" | grep -q "brindell-replay" || fail "manual page"
  [ -s "$tmp/man.err" ] && { cat "$tmp/man.err"; fail "manual page warnings"; }
fi

# From a folder with nothing in it: the data file comes from the installation.
mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
printf 'wait 9000 "4444" wait 500\n' >script.txt
"$root/bin/brindell-replay" --after 1 --shot first.png script.txt >"$tmp/replay.out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$tmp/replay.out"; fail "installed replay: status $status"; }
[ -s first.png ] || fail "no picture written"
# The same script run by the built tool beside the built data file gives the
# very same picture: the first stage with its outline.
"$build/brindell-replay" --dir "$build" --after 1 --shot "$tmp/expected.png" script.txt >/dev/null 2>&1
cmp -s first.png "$tmp/expected.png" || fail "the installed tool's picture differs from the built one's"
[ -z "$(ls -A "$tmp/elsewhere" | grep -v -e script.txt -e first.png)" ] || fail "the replay left files behind"
echo ok
