#!/usr/bin/env bash
# Builds the editor if needed, starts it with its bundled parts in a private
# Xvfb and writes a screenshot of its window to docs/screenshot.png.
# Usage: scripts/screenshot.sh [build folder, default: build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/screenshot.png

scripts/install-deps.sh test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target cobble-kit parts

scratch=$(mktemp -d)   # 0700: also serves as Qt's XDG_RUNTIME_DIR
xvfb_pid= app_pid=
cleanup() {
  for pid in $app_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "screenshot.sh: Xvfb did not start: $(cat "$scratch/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(cat "$scratch/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$scratch"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$build/bin/cobble-kit" &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Cobble-kit$' | head -1)
[ -n "$window" ] || { echo "screenshot.sh: no Cobble-kit window within 20 s" >&2; exit 1; }

# The window is drawn once two captures in a row are equal.
settled=
for _ in $(seq 50); do
  import -window "$window" -depth 8 "$scratch/now.ppm"
  if [ -f "$scratch/before.ppm" ] && cmp -s "$scratch/now.ppm" "$scratch/before.ppm"; then settled=1; break; fi
  mv "$scratch/now.ppm" "$scratch/before.ppm"
  sleep 0.1
done
[ -n "$settled" ] || { echo "screenshot.sh: the window kept changing for 5 s" >&2; exit 1; }

mkdir -p docs
convert "$scratch/now.ppm" -strip "png:$out"
echo "Wrote $out ($(identify -format '%wx%h' "$out"))"
