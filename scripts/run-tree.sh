#!/usr/bin/env bash
# The build tree for running the programs by hand, build-run/, which scripts/run.sh and
# scripts/peer.sh share: configured once, with the quickest build the tree knows (sources in
# batches, one parse of the shared headers per batch, the one precompiled header, and no compiler
# cache while the cache is empty: filling an empty one costs more than it saves on a first build);
# then the targets given are built, one build at a time in the tree.
#
#     bash scripts/run-tree.sh [--with-test-server] TARGET...
#
# --with-test-server brings the test server's target into the tree (it is built from the tests'
# support code); the tests themselves are never built here.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-run
with_test_server=0
if [ "${1:-}" = "--with-test-server" ]; then
  with_test_server=1
  shift
fi
mkdir -p "$dir"
# A second script building in the tree waits for the first instead of racing it.
exec 9>"$dir/.build-lock"
flock 9
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHALVENOR_BUILD_TESTS=OFF -DHALVENOR_BUILD_BENCH=OFF -DHALVENOR_UNITY=ON \
    "$(bash scripts/ccache-option.sh)" >/dev/null
fi
if [ "$with_test_server" = 1 ] && ! grep -q '^HALVENOR_BUILD_TESTS:BOOL=ON$' "$dir/CMakeCache.txt"; then
  cmake -S . -B "$dir" -DHALVENOR_BUILD_TESTS=ON >/dev/null
fi
cmake --build "$dir" --target "$@" -- -j"$(nproc)"
