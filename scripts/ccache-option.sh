#!/usr/bin/env bash
# Prints the build option that says whether to compile through the compiler cache: through it when
# the cache holds something, not while it is empty (a fresh machine), since filling an empty cache
# makes a first build about a third slower (every compile hashes a precompiled header of some
# 200 MB and stores a large object) and a first build gains nothing from it.
cached=$(ccache --print-stats 2>/dev/null | awk -F'\t' '$1 == "files_in_cache" {print $2}' || true)
if [ "${cached:-0}" -gt 0 ]; then
  echo -DHALVENOR_CCACHE=ON
else
  echo -DHALVENOR_CCACHE=OFF
fi
