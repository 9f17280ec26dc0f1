#!/usr/bin/env bash
# Builds, runs every benchmark N times (default 3) and prints one table: each measured goal, the
# median of its ratios, the goal and whether the median meets it. Usage: scripts/bench.sh [-n N]
# Each benchmark ends with "result: NAME RATIO goal GOAL ..." lines (bench/common/BenchResult.h);
# their full output is kept in $BUILD_DIR/bench-logs. Generated tables are kept in
# $BUILD_DIR/bench-data between runs (made once, about a minute for the 1,000,000-row ones).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=3
while (($#)); do
  case "$1" in
    -n) RUNS="$2"; shift 2 ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) echo "usage: $0 [-n N]" >&2; exit 2 ;;
  esac
done
BUILD_DIR="${QV_BUILD_DIR:-build}"
bash scripts/build.sh >/dev/null
export QV_BENCH_DATA="$PWD/$BUILD_DIR/bench-data" QT_QPA_PLATFORM=offscreen
LOGS="$PWD/$BUILD_DIR/bench-logs"
mkdir -p "$QV_BENCH_DATA" "$LOGS"
BENCHES=(service/bench_service service/bench_masking tracing/bench_tracing reporter/bench_bristane lists/bench_lists
         tables/bench_tidy tables/bench_cdx replies/bench_replies)
RESULTS="$LOGS/results.txt"
: >"$RESULTS"
for ((run = 1; run <= RUNS; ++run)); do
  for bench in "${BENCHES[@]}"; do
    name=$(basename "$bench")
    log="$LOGS/$name.$run.txt"
    echo "run $run/$RUNS: $name" >&2
    if ! "$BUILD_DIR/bench/$bench" >"$log" 2>&1; then
      echo "$name failed (see $log)" >&2
      echo "result: ${name}_FAILED inf goal 0 NOT met" >>"$RESULTS"
      continue
    fi
    grep '^result: ' "$log" >>"$RESULTS" || echo "result: ${name}_NO_RESULT inf goal 0 NOT met" >>"$RESULTS"
  done
done
echo
awk -v runs="$RUNS" '
  { name = $2; n = ++count[name]; value[name, n] = $3; goal[name] = $5; if (!(name in seen)) { seen[name] = 1; order[++names] = name } }
  END {
    printf "%-32s %12s %8s  %s\n", "benchmark", "median ratio", "goal", "met"
    for (i = 1; i <= names; ++i) {
      name = order[i]; n = count[name]
      for (a = 1; a <= n; ++a) v[a] = value[name, a]
      for (a = 1; a <= n; ++a) for (b = a + 1; b <= n; ++b) if (v[b] + 0 < v[a] + 0) { t = v[a]; v[a] = v[b]; v[b] = t }
      median = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      printf "%-32s %12.3f %8.2f  %s\n", name, median, goal[name], (median + 0 <= goal[name] + 0) ? "met" : "NOT met"
    }
    printf "(%d runs each; logs in '"$LOGS"')\n", runs
  }' "$RESULTS"
