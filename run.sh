#!/usr/bin/env bash
# Installs what is missing, builds, lays out the demo installation in
# build/dist, starts the demo platform (tivano-server on 127.0.0.1, the ports
# the installation's loginsl.dat and deploy.ini name) and the client.
# Without a display, Xvfb is started. TIVANO_SERVER_ARGS adds server flags,
# e.g. TIVANO_SERVER_ARGS="--required-version 4.0.0.9" to see the update.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
source scripts/env.sh
tivano_build

mkdir -p build/server
server_pid=""
stop_server() { [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; }
trap stop_server EXIT
# The update program goes out slowly enough to watch its progress.
# shellcheck disable=SC2086
build/bin/tivano-server --db build/server/tivano.db --update-rate 256 ${TIVANO_SERVER_ARGS:-} \
  >build/server/ready.txt 2>build/server/server.log &
server_pid=$!
for _ in $(seq 100); do
  grep -q '^ready' build/server/ready.txt 2>/dev/null && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run: the demo server did not start (see build/server/server.log); is one running already?"
    server_pid=""
    break
  fi
  sleep 0.1
done
[[ -n $server_pid ]] && echo "run: demo server $(cat build/server/ready.txt) (log: build/server/server.log)"

if [[ -z ${DISPLAY:-} ]]; then
  export DISPLAY=:99
  if [[ ! -e /tmp/.X11-unix/X99 ]]; then
    Xvfb :99 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
    sleep 1
  fi
  echo "run: no display; the client runs on Xvfb display :99."
  echo "run: take a screenshot with: DISPLAY=:99 build/bin/tivano-screenshot shot.png"
fi

cd build/dist
./client "$@"
