#!/usr/bin/env bash
# Builds the targets without widgets (common, socket library, the room and
# media protocols, server, room engine, chat lines), the room's concerns, the
# gift windows, the sound and video settings and the profile windows, and
# their tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/, and runs those tests. Leak detection is off for Qt's sake.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/env.sh
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1
tests=(test_common test_veltrix test_lobby_protocol test_server test_chat test_room test_room_engine
       test_gifts test_media test_kelmor test_av test_profile fuzz_hall_protocol fuzz_room_protocol fuzz_media_protocol)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIVANO_SANITIZE=ON >/dev/null
cmake --build build-asan --target "${tests[@]}" tivano-server Veltrix Morvane Kelmor
# test_server runs a second time with its store on PostgreSQL.
ctest --test-dir build-asan --output-on-failure -R "^($(IFS='|'; echo "${tests[*]}")|test_server_postgresql)$"
