#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer and runs the ones that read outside input
# (platform layers, wire format, protocol).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure -j"$jobs"

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DHALVENOR_SANITIZE=ON -DHALVENOR_BUILD_BENCH=OFF
# Qt's own start-up keeps caches alive to the end of the process; leaks are not what this run is for.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -L 'platform|foundation|protocol' --output-on-failure -j"$jobs"
