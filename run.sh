#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo installation in
# build/dist and starts the client from it. Without a display, Xvfb is started.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
source scripts/env.sh
tivano_build OFF

if [[ -z ${DISPLAY:-} ]]; then
  export DISPLAY=:99
  if ! xdpyinfo >/dev/null 2>&1 && [[ ! -e /tmp/.X11-unix/X99 ]]; then
    Xvfb :99 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
    sleep 1
  fi
  echo "run: no display; the client runs on Xvfb display :99."
  echo "run: take a screenshot with: DISPLAY=:99 build/bin/tivano-screenshot shot.png"
fi

cd build/dist
exec ./client "$@"
