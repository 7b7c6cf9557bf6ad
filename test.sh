#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds (warnings as
# errors) and runs every test offscreen, every benchmark once among them. In
# CI (CI=true) the targets without widgets and their tests also run under
# AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/format.sh
source scripts/env.sh
export QT_QPA_PLATFORM=offscreen
tivano_build
if ! ctest --test-dir build --output-on-failure -j "$(nproc)"; then
  # A long run's output is cut in the middle where it is shown: repeat the
  # failed checks at the end, where they are seen.
  echo "== failed checks =="
  log=build/Testing/Temporary/LastTest.log
  grep -E -A6 '^[^ ]+:[0-9]+: Failure$' "$log" | head -60 || true
  grep -E '^\[  FAILED  \] [A-Za-z]' "$log" | sort -u | head -20 || true
  exit 1
fi
if [[ ${CI:-} == true ]]; then
  scripts/sanitize.sh
fi
