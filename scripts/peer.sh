#!/usr/bin/env bash
# Starts a local test server with a few scripted users (alice, bob, carol) and the channel "main",
# so the client can be tried by hand:
#
#     bash scripts/peer.sh [port]          # default port 7777; leave it running
#     bash scripts/run.sh                  # in another terminal; server address 127.0.0.1:7777
#
# Any login name is accepted. Joining a channel from the channel list (or a channel link) joins
# it at once; the scripted users write a line every few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir=build
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$dir" --target halvenor-test-peer
exec "$dir/bin/halvenor-test-peer" "${1:-7777}"
