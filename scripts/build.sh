#!/usr/bin/env bash
# Configures and builds everything into build/ (or $QV_BUILD_DIR), with $QV_JOBS jobs (all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QV_BUILD_DIR:-build}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" --parallel "${QV_JOBS:-$(nproc)}"
