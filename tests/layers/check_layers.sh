#!/usr/bin/env bash
# Every include in src/ against the rooms drawn in docs/design.md: the table
# after the "rooms:" mark names each room's folders (or files) and the rooms
# it may include. A file belongs to the room with the longest folder that
# holds it; a room may always include itself; "*" allows every room. A file
# under src/ that no room holds fails too, so a new folder gets a place.
set -euo pipefail
source_dir=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
design="$source_dir/docs/design.md"
cd "$source_dir"

# room <tab> path, and room <tab> allowed rooms (space separated), from rows
# "| room | `src/a/`, `src/b/` | may include | what it holds |".
table=$(awk '/<!-- rooms: checked by tests\/layers/ { on = 1; next }
             on && !/^\|/ && seen { exit }
             on && /^\|/ { seen = 1; print }' "$design")
[ -n "$table" ] || { echo "no rooms table in docs/design.md"; exit 1; }
declare -A allowed
paths=()
while IFS='|' read -r _ room folders may _; do
  room=$(echo "$room" | sed 's/^ *//; s/ *$//')
  [[ "$room" == room || "$room" == -* || -z "$room" ]] && continue
  for p in $(echo "$folders" | grep -o '`[^`]*`' | tr -d '`'); do paths+=("$p	$room"); done
  allowed[$room]="$room $(echo "$may" | tr ',' ' ' | sed 's/[`—–]//g')"
done <<<"$table"

room_of() { # PATH -> the room of the longest path that holds it
  local best="" best_room="" entry p r
  for entry in "${paths[@]}"; do
    p=${entry%%	*} r=${entry#*	}
    if [[ "$1" == "$p"* && ${#p} -gt ${#best} ]]; then best=$p best_room=$r; fi
  done
  echo "$best_room"
}

faults=0
while IFS= read -r file; do
  from=$(room_of "$file")
  if [ -z "$from" ]; then echo "$file: in no room of docs/design.md"; faults=$((faults + 1)); continue; fi
  while IFS=: read -r line target; do
    [[ "$target" == */* ]] || continue  # a generated header, or one beside it
    to=$(room_of "src/$target")
    [ -n "$to" ] || { echo "$file:$line: includes $target, in no room"; faults=$((faults + 1)); continue; }
    case " ${allowed[$from]} " in
      *" * "* | *" $to "*) ;;
      *) echo "$file:$line: $from includes $target ($to)"; faults=$((faults + 1)) ;;
    esac
  done < <(grep -n '^#include "' "$file" | sed 's/^\([0-9]*\):#include "\([^"]*\)".*/\1:\2/')
done < <(git ls-files 'src/*.cpp' 'src/*.h' 2>/dev/null || find src -name '*.cpp' -o -name '*.h')
if [ $faults -gt 0 ]; then echo "$faults includes against the rooms"; exit 1; fi
echo "every include keeps to the rooms"
