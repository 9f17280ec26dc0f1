#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ (or $QV_FUZZ_BUILD_DIR) and runs each one.
#
#   bash scripts/fuzz.sh [TARGET...]          a short run of each target (FUZZ_SECONDS, default 20; 10 on a
#                                             machine of fewer than four cores), as CI does; new inputs go to
#                                             a scratch folder, the corpus is untouched
#   bash scripts/fuzz.sh --long [TARGET...]   each target until FUZZ_RUNS executions (default 10,000,000) or
#                                             FUZZ_SECONDS (default 3600), FUZZ_JOBS at a time (default 4);
#                                             the new inputs that add coverage are merged into fuzz/corpus/
#
# Targets: table cdx fpt dbt profile settings reply argument scan delivery expression (all when none is named). A failing
# input is saved as build-fuzz/artifacts/<target>/crash-* (timeout-*, oom-* for the ones counted and passed
# over); each run's log is build-fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
LONG=0
if [ "${1:-}" = "--long" ]; then LONG=1; shift; fi
BUILD_DIR="${QV_FUZZ_BUILD_DIR:-build-fuzz}"
ALL=(table cdx fpt dbt profile settings reply argument scan delivery expression)
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL[@]}")
if [ $LONG -eq 1 ]; then
  SECONDS_EACH="${FUZZ_SECONDS:-3600}"; RUNS="${FUZZ_RUNS:-10000000}"; JOBS="${FUZZ_JOBS:-4}"
else
  SHORT=20; [ "$(nproc)" -lt 4 ] && SHORT=10
  SECONDS_EACH="${FUZZ_SECONDS:-$SHORT}"; RUNS="${FUZZ_RUNS:--1}"; JOBS="${FUZZ_JOBS:-${QV_JOBS:-$(nproc)}}"
fi

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Lightly optimised with line tables only, as the sanitizer build: quicker to build, enough for the
# reports' stack traces.
cmake -S fuzz -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$BUILD_DIR" --parallel "${QV_JOBS:-$(nproc)}"
mkdir -p "$BUILD_DIR/logs"

# Runs one target in libFuzzer's fork mode, which goes on after an input that hangs or exhausts memory
# (each is saved as an artifact and counted); a crash or a broken check ends the run and fails it.
# Prints "target executions seconds result".
run_one() {
  local t="$1" work="$BUILD_DIR/corpus/$1" art="$BUILD_DIR/artifacts/$1/" log="$BUILD_DIR/logs/$1.log"
  if [ "$LONG" -eq 0 ]; then work="$(mktemp -d)"; fi
  mkdir -p "$work" "$art"
  local start=$SECONDS status=0
  "$BUILD_DIR/fuzz_$t" -fork=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$SECONDS_EACH" \
    -runs="$RUNS" -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$art" "$work" "fuzz/corpus/$t" >"$log" 2>&1 ||
    status=$?
  [ "$status" -eq 70 ] && status=0 # fork mode's exit code after hangs it counted and passed over
  local last execs hangs
  last="$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)"
  execs="$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")"
  hangs="$(sed -nE 's/.*oom\/timeout\/crash: ([0-9]+\/[0-9]+\/[0-9]+).*/\1/p' <<<"$last")"
  if [ "$status" -eq 0 ] && [ "$LONG" -eq 1 ]; then
    "$BUILD_DIR/fuzz_$t" -merge=1 "fuzz/corpus/$t" "$work" >>"$log" 2>&1 || status=$?
  fi
  [ "$LONG" -eq 0 ] && rm -rf "$work"
  echo "$t ${execs:-0} $((SECONDS - start)) oom/timeout/crash=${hangs:-0/0/0}" \
    "$([ "$status" -eq 0 ] && echo clean || echo "FAILED (see $log)")"
}
export -f run_one
export BUILD_DIR LONG SECONDS_EACH RUNS

printf '%s\n' "${TARGETS[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one {}' | tee "$BUILD_DIR/logs/summary.txt"
echo "target executions seconds oom/timeout/crash result (logs and artifacts in $BUILD_DIR/)"
! grep -q FAILED "$BUILD_DIR/logs/summary.txt"
