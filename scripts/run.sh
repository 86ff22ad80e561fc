#!/usr/bin/env bash
# Installs what is missing, builds what running the client needs (the programs, the shim libraries
# and the shipped data; no tests, no benchmarks) and starts the client with any options given.
# The build tree is build-run/, kept apart from the test build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

# The client is a desktop program: without a graphical session it cannot open a window. Say so
# before spending minutes on a build. QT_QPA_PLATFORM (offscreen, vnc, ...) overrides the check;
# --build-only starts nothing and needs no session.
case "${QT_QPA_PLATFORM:-}" in
  "" | xcb* | wayland*) needs_display=1 ;;
  *) needs_display=0 ;;
esac
build_only=0
[ "${1:-}" = "--build-only" ] && build_only=1
if [ "$build_only" = 0 ] && [ "$needs_display" = 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'EOF'
Halvenor needs a graphical session, and this shell has none (neither DISPLAY nor WAYLAND_DISPLAY
is set). Run this script from a terminal inside a desktop session, or give it a virtual display:

    xvfb-run -a bash scripts/run.sh

To build without starting the client:  bash scripts/run.sh --build-only
EOF
  exit 2
fi

bash scripts/setup.sh
dir=build-run
bash scripts/run-tree.sh programs

if [ "$build_only" = 1 ]; then
  echo "Built into $dir/bin/."
  exit 0
fi
if [ -x "$dir/bin/halvenor" ]; then
  exec "$dir/bin/halvenor" "$@"
fi
echo "Built; the client program is not part of the tree yet."
