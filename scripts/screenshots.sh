#!/usr/bin/env bash
# Screenshots of the screens at 1024 x 768 under a small window manager (openbox) in Xvfb, into the
# folder given (default build/screenshots). Builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${QV_BUILD_DIR:-build}"
OUT="$(realpath -m "${1:-$BUILD_DIR/screenshots}")"
bash scripts/setup.sh
bash scripts/build.sh
mkdir -p "$OUT"
export QV_SCREENSHOTS="$OUT" QT_QPA_PLATFORM=xcb BUILD_DIR
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  openbox & wm=$!
  trap "kill $wm" EXIT
  for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  for t in shell/shell_tst_pantallazos tracing/tracing_tst_pantallazos reception/reception_tst_pantallazos \
           queries/queries_tst_pantallazos reports/reports_tst_pantallazos; do
    "$BUILD_DIR/tests/$t"
  done
'
ls "$OUT"
