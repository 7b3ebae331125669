#!/usr/bin/env bash
# Every file or folder the README and docs/ name in backticks (src/...,
# tests/..., tools/..., art/..., cmake/..., bench/..., scripts/..., docs/...)
# exists, so that the design notes' walk-throughs name the files a change
# really touches.
set -uo pipefail
source_dir=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$source_dir"
missing=0
while IFS= read -r path; do
  # A NAME or a pattern stands for a file to make, not one that is there.
  [[ "$path" == *NAME* || "$path" == *'*'* || "$path" == *YYYY* ]] && continue
  [ -e "${path#*:}" ] && continue
  echo "${path%%:*} names ${path#*:}, which is not there"
  missing=$((missing + 1))
done < <(grep -o '`\(src\|tests\|tools\|art\|cmake\|bench\|scripts\|docs\)/[^` ]*`' README.md docs/*.md | tr -d '`' | sort -u)
[ $missing -eq 0 ] || exit 1
echo "every path the README and docs/ name is there"
