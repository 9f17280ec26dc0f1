#!/usr/bin/env bash
# Configures and builds everything into build/ (or $QV_BUILD_DIR), with $QV_JOBS jobs (all cores).
# Optimised, with line tables only (-g1): stack traces name files and lines, and the build is a
# good deal quicker than with full debug information.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QV_BUILD_DIR:-build}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$BUILD_DIR" --parallel "${QV_JOBS:-$(nproc)}"
