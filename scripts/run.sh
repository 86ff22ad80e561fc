#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it with any options given.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
if [ -x build/bin/halvenor ]; then
  exec build/bin/halvenor "$@"
fi
echo "Built; the client program is not part of the tree yet."
