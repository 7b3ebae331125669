#!/usr/bin/env bash
# Every file or folder docs/design.md names in backticks (src/..., tests/...,
# tools/..., art/..., cmake/..., bench/..., scripts/..., docs/...) exists, so
# its walk-throughs name the files a change really touches.
set -uo pipefail
source_dir=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$source_dir"
missing=0
while IFS= read -r path; do
  # A NAME or a pattern stands for a file to make, not one that is there.
  [[ "$path" == *NAME* || "$path" == *'*'* || "$path" == *YYYY* ]] && continue
  [ -e "$path" ] && continue
  echo "docs/design.md names $path, which is not there"
  missing=$((missing + 1))
done < <(grep -o '`\(src\|tests\|tools\|art\|cmake\|bench\|scripts\|docs\)/[^` ]*`' docs/design.md | tr -d '`' | sort -u)
[ $missing -eq 0 ] || exit 1
echo "every path docs/design.md names is there"
