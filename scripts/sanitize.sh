#!/usr/bin/env bash
# Builds the programs and their tests with AddressSanitizer and UndefinedBehaviorSanitizer (leak checks
# on) into build-asan/ (or $QV_ASAN_BUILD_DIR) and runs the tests; any report fails the test it came from.
#   bash scripts/sanitize.sh [CTEST ARGS...]     e.g. -R tables_ to run a part
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QV_ASAN_BUILD_DIR:-build-asan}"
SAN="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$SAN" -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN" \
  -DCMAKE_MODULE_LINKER_FLAGS="$SAN" >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

# Leaks of the system's libraries (fonts, X, the GPU-less GL stand-ins) are theirs, not ours.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 900 "$@"
