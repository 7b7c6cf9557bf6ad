#!/usr/bin/env bash
# Checks that every C++ file of the tree follows .clang-format; with --fix,
# formats them instead. ./test.sh runs the check.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
else
  mapfile -t files < <(find src platform tests bench scripts -name '*.cpp' -o -name '*.h')
fi
if [[ ${1:-} == --fix ]]; then
  clang-format -i "${files[@]}"
elif ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "format: the files above do not follow .clang-format; scripts/format.sh --fix formats them"
  exit 1
fi
