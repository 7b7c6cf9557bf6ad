#!/usr/bin/env bash
# Installs what is missing, builds (warnings as errors) and runs every test offscreen.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
source scripts/env.sh
export QT_QPA_PLATFORM=offscreen
tivano_build ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
