#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build-fuzz/ and runs
# each for a while (default 60 s) on a copy of its seed corpus.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/setup.sh
source scripts/env.sh
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIVANO_FUZZ=ON >/dev/null
# Each target and its seed corpus.
declare -A corpora=(
  [fuzz_hall_protocol]=tests/lobby/fuzz/corpus
  [fuzz_room_protocol]=tests/server/fuzz/corpus
  [fuzz_media_protocol]=tests/media/fuzz/corpus
)
cmake --build build-fuzz --target "${!corpora[@]}"
for target in "${!corpora[@]}"; do
  work=$(mktemp -d)
  cp "${corpora[$target]}"/* "$work"
  "build-fuzz/bin/$target" -max_total_time="$seconds" -max_len=11000 "$work"
  rm -rf "$work"
done
