#!/usr/bin/env bash
# Launch to first painted frame of the real program with its bundled parts,
# under a private Xvfb: prints each run and the median, in milliseconds.
#
#   bench/first_frame.sh [BUILD_DIR [RUNS]]
set -euo pipefail
build=${1:-build}
runs=${2:-15}
exec 3>&1
Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp -noreset 4>/tmp/first_frame_display.$$ 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s /tmp/first_frame_display.$$ ] && break; sleep 0.05; done
export DISPLAY=:$(cat /tmp/first_frame_display.$$) QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$(mktemp -d)
rm -f /tmp/first_frame_display.$$
# The centre of the body part, at (150, 150) on the canvas.
"$build/bench/first_frame" "$build/bin/cobble-kit" 150 150 >/dev/null  # warm the file cache
times=()
for _ in $(seq "$runs"); do times+=("$("$build/bench/first_frame" "$build/bin/cobble-kit" 150 150)"); done
printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "runs: %d  min %.1f ms  median %.1f ms  max %.1f ms\n", NR, t[1], t[int((NR + 1) / 2)], t[NR] }'
