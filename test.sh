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
ctest --test-dir build --output-on-failure -j "$(nproc)"
if [[ ${CI:-} == true ]]; then
  scripts/sanitize.sh
fi
