#!/usr/bin/env bash
# Starts the local test server with three scripted users (alice, bob, carol) in the channel "main",
# so the client can be tried by hand, alone or with two or three clients on one machine:
#
#     bash scripts/peer.sh [port] [--admin NAME]... [--banner]   # default port 7777; leave it running
#     bash scripts/run.sh                  # in another terminal; server address 127.0.0.1:7777
#
# Any login name that is not online already is accepted. The server carries messages, joins,
# states, topics, profiles, pictures and files between the clients, and the scripted users write
# a line every few seconds. It serves a small bulletin board (four sections with posts and
# comments) to the board button. A name given with --admin gets every administrator right when it
# logs in (the administration panel; with activation switched on there, a new name waits until an
# administrator accepts it) and may manage the conference's tribune. With --banner every login gets
# a row of two server banners beside the main panel. It listens on 127.0.0.1 only.
#
# The server is built in build-run/, the tree scripts/run.sh builds the client in, beside the
# programs it serves (scripts/run-tree.sh); after scripts/run.sh only the server's own steps remain.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir=build-run
bash scripts/run-tree.sh --with-test-server halvenor-test-peer
exec "$dir/bin/halvenor-test-peer" "$@"
