#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${QV_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "${QV_JOBS:-$(nproc)}" --timeout 600
# The tests of the table engine, MXTRAZA, the platform layer, the service access and bristane, built with
# AddressSanitizer and UndefinedBehaviorSanitizer (leak checks on) in their own build.
bash scripts/sanitize.sh tables mxtraza platform service reporter
# A short run of every fuzz target (clang, sanitizers) in its own build.
bash scripts/fuzz.sh
