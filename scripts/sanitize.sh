#!/usr/bin/env bash
# Builds the programs and their tests with AddressSanitizer and UndefinedBehaviorSanitizer (leak checks
# on) into build-asan/ (or $QV_ASAN_BUILD_DIR) and runs the tests; any report fails the test it came from.
# The build is optimised lightly (-O1) with line tables only (-g1): enough for the reports' stack traces,
# and quicker to build than a full optimised build with debug information.
#   bash scripts/sanitize.sh                     every test
#   bash scripts/sanitize.sh tables platform     the tests of those folders of tests/ only (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QV_ASAN_BUILD_DIR:-build-asan}"
SAN="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DQV_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$SAN" -DCMAKE_EXE_LINKER_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="$SAN" \
  -DCMAKE_MODULE_LINKER_FLAGS="$SAN" >/dev/null

TARGETS=()
if [ $# -gt 0 ]; then
  # The folders' test programs and the programs and tools the tests start.
  pattern="^($(IFS='|'; echo "$*"))_(test|tst)_[A-Za-z0-9_]+:"
  mapfile -t TARGETS < <(ninja -C "$BUILD_DIR" -t targets all | grep -E "$pattern" | cut -d: -f1)
  TARGETS+=(bristane bristane_boxes installini tracesim backoffice quorvane_resources)
fi
cmake --build "$BUILD_DIR" --parallel "${QV_JOBS:-$(nproc)}" ${TARGETS[@]:+--target "${TARGETS[@]}"}

# Leaks inside the system's libraries are theirs, not ours (scripts/lsan.supp).
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
status=0
for dir in "${@:-.}"; do
  ctest --test-dir "$BUILD_DIR/tests/$dir" --output-on-failure --parallel "${QV_JOBS:-$(nproc)}" --timeout 900 || status=1
done
exit $status
