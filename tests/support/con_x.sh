#!/usr/bin/env bash
# Runs a test program on a display of its own: Xvfb at 1024 x 768 with the openbox window manager,
# as a pharmacy's desktop, so that the keys and clicks of the test go through the window system.
set -euo pipefail
dir=$(mktemp -d)
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -ac 5>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
if [ ! -s "$dir/display" ]; then
  echo "con_x: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")" QT_QPA_PLATFORM=xcb
openbox --sm-disable >"$dir/openbox.log" 2>&1 &
wm=$!
managed=""
for _ in $(seq 1200); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then managed=yes; break; fi
  sleep 0.05
done
if [ -z "$managed" ]; then
  echo "con_x: openbox did not take the display $DISPLAY" >&2; cat "$dir/openbox.log" >&2; exit 1
fi
echo "con_x: $DISPLAY ready in ${SECONDS}s" >&2
"$@"
