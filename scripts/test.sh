#!/usr/bin/env bash
# Installs what is missing, builds everything once under AddressSanitizer and
# UndefinedBehaviorSanitizer (programs, tests and benchmarks), runs each benchmark once, briefly,
# so that none of them rots, then runs every test. Benchmark figures come from an optimised
# build made by hand (see the README), not from this one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
dir=build-test

# -g1 keeps the line tables that sanitizer reports need and little else: the links stay small.
# Sources compile in batches (one parse of the shared headers per batch): on a two-core machine
# this halves the build.
# Each test program runs as one process, its cases shuffled (CTest lists programs; the failures
# name their cases and the order's seed).
# The program's libraries are shared here: each of some fifty test and benchmark programs would
# otherwise carry its own copy of the whole sanitized client (about 190 MB each, 9.7 GB in all
# against 1.7 GB), and a machine with little disk left fails the build.
# A machine whose compiler cache is empty (a fresh CI machine) builds without it
# (scripts/ccache-option.sh says why).
bash scripts/build.sh "$dir" "$(bash scripts/ccache-option.sh)" -DCMAKE_BUILD_TYPE=Debug -DHALVENOR_SANITIZE=ON "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" \
  -DHALVENOR_UNITY=ON -DHALVENOR_TESTS_PER_PROGRAM=ON -DHALVENOR_SHARED_LIBRARIES=ON

# Each library links only the floors below its own (scripts/floors.txt): the link lines, the include
# lines and the symbols the built libraries take from each other. A climb fails the run.
python3 scripts/check-floors.py --build "$dir"

# A batch of the unity build hides a test that does not stand alone (one that uses a header or a
# helper a source before it in the batch brings): each test and benchmark source changed lately is
# compiled on its own once, its syntax only. A source is checked when it is written or changed,
# which is when a missing include comes in, so the window is what comes in between two runs of
# CI: the commits of the six hours before the one tested (HALVENOR_CHECKED_SINCE=<revision>, the
# last one tested, overrides it). A check costs more than compiling the source in its batch (13
# against 5 CPU-seconds a source on a busy machine, 2026-12-18): two days of this tree's changes
# were 277 of its 300 batched sources, some 30 CPU-minutes, 15 minutes on two cores; six hours
# were 70. The program's own sources are left to the developers' builds, which do not batch.
since=${HALVENOR_CHECKED_SINCE:-}
if [ -z "$since" ]; then
  since=$(git rev-list -1 --first-parent --before="$(( $(git log -1 --format=%ct HEAD) - 6 * 3600 ))" HEAD 2>/dev/null || true)
fi
[ -n "$since" ] || since=$(git rev-list --max-parents=0 HEAD | tail -n 1)
python3 scripts/check-standalone.py --build "$dir" --under tests bench --changed-since "$since"

# How far the client's files reach the part links, the main form and other folders' parts, each
# against its bound; and whether the map's table of subsystems names only paths that exist. A
# figure above its bound or a missing path fails the run.
python3 scripts/gauges.py

# A user's file is replaced in one step, never opened and cut first: every other opening of a file
# for writing is listed (scripts/check-file-writes.py says which writers may).
python3 scripts/check-file-writes.py

# Qt reads a text that looks like markup as rich text in hints, labels and message boxes, and drops
# "[*]" from window titles: every one decides (plain, escaped, or rich with a reason given), so a
# peer's or the server's text never draws tags or reads a picture (scripts/check-plain-text.py).
python3 scripts/check-plain-text.py

# A test program built alone runs as it does after a full build: what it loads from the program
# folder (the shims, the programs it starts, the data) is built with it.
python3 scripts/check-test-needs.py --build "$dir"

# Qt's own start-up keeps caches alive to the end of the process; leaks are not what this run is for.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
shopt -s nullglob
benches=()
for b in "$dir"/bench/bench_*; do [ -f "$b" ] && [ -x "$b" ] && benches+=("$b"); done
# A brief pass asks only that the code still runs: a small quarantine keeps the sanitizer's own
# memory from tripping the programs' memory guards, and no benchmark may hold CI up. The figures
# mean nothing here, so the benchmarks run side by side, one per core; each one's own output is
# shown only when it fails.
logs=$(mktemp -d)
run_brief_pass() {
  local name
  name=$(basename "$1")
  if ASAN_OPTIONS=$ASAN_OPTIONS:quarantine_size_mb=16 timeout 600 "$1" --benchmark_min_time=0.001 \
      >/dev/null 2>"$2/$name.log"; then
    echo "== $name: one brief pass"
  else
    cat "$2/$name.log"
    echo "$name failed or did not end within 10 minutes"
    return 1
  fi
}
export -f run_brief_pass
if ! printf '%s\0' "${benches[@]}" | xargs -0 -r -P "$jobs" -I{} bash -c 'run_brief_pass "$1" "$2"' _ {} "$logs"; then
  echo "A benchmark failed (named above)."
  exit 1
fi
rm -rf "$logs"
echo "${#benches[@]} benchmarks ran once."

# The test summary closes the output.
ctest --test-dir "$dir" --output-on-failure -j"$jobs"
