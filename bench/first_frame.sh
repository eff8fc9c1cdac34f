#!/usr/bin/env bash
# Launch to first painted frame of the real program, under a private Xvfb:
# prints each run, then the minimum, median and maximum, in milliseconds.
#
#   bench/first_frame.sh [BUILD_DIR [RUNS [PHOTO...]]]
#
# With no PHOTO the program starts with its bundled parts. With three PHOTOs
# (PNG files) it starts with them as its parts, body, conver1 and conver2 in
# that order, from a copy of the program beside them; Pillow's decoding of
# the same three files is then timed in the same run, taking turns, for the
# ratio, each file with an ICC profile converted to sRGB with
# ImageCms.profileToProfile as the editor converts it.
# FIRST_FRAME_PILLOW_PROFILE=ICC converts the files without one with that
# profile instead, for files the editor converts by their cICP chunk, which
# Pillow does not read.
#
# FIRST_FRAME_BEFORE=DIR also times the program of build folder DIR, taking
# turns with BUILD_DIR's run by run, for a change's before and after.
# FIRST_FRAME_PAUSE=SECONDS waits that long before each launch: on some
# virtual machines memory the guest has not used for a few seconds costs
# several times as much to touch first, as at a launch the user makes.
set -euo pipefail
. "$(dirname "$0")/private_screen.sh"
build=${1:-build}
runs=${2:-15}
shift $(( $# < 2 ? $# : 2 ))
before=${FIRST_FRAME_BEFORE:-}
pause=${FIRST_FRAME_PAUSE:-0}
program=$build/bin/cobble-kit
before_program=${before:+$before/bin/cobble-kit}
if [ $# -gt 0 ]; then
  [ $# -eq 3 ] || { echo "first_frame.sh: give three photos, or none" >&2; exit 2; }
  copy=$(program_with_parts "$build" "$@")
  program=$copy/cobble-kit
  if [ -n "$before" ]; then
    before_copy=$(program_with_parts "$before" "$@")
    before_program=$before_copy/cobble-kit
  fi
fi
start_private_xvfb
trap 'kill $xvfb 2>/dev/null; rm -rf "${copy:-}" "${before_copy:-}"' EXIT
# The figures of standard input, in launch order, then their minimum, median
# and maximum: a launch that met cold memory stands out in the first line.
summary() {
  local values
  values=$(cat)
  echo "$1, each run (ms): $(echo "$values" | tr "\n" " ")"
  echo "$values" | sort -n | awk -v what="$1" '{ t[NR] = $1 } END { printf "%s: runs %d  min %.1f ms  median %.1f ms  max %.1f ms\n", what, NR, t[1], t[int((NR + 1) / 2)], t[NR] }'
}
# The centre of the body part, at (150, 150) on the canvas.
"$build/bench/first_frame" "$program" 150 150 >/dev/null  # warm the file cache
times=()
before_times=()
pillow=()
for run in $(seq "$runs"); do
  # The two programs swap places each run: the one launched first meets
  # memory the other (or Pillow) has not just given back.
  if [ -n "$before" ] && [ $((run % 2)) -eq 0 ]; then
    sleep "$pause"
    before_times+=("$("$build/bench/first_frame" "$before_program" 150 150)")
  fi
  sleep "$pause"
  times+=("$("$build/bench/first_frame" "$program" 150 150)")
  if [ -n "$before" ] && [ $((run % 2)) -eq 1 ]; then
    sleep "$pause"
    before_times+=("$("$build/bench/first_frame" "$before_program" 150 150)")
  fi
  if [ $# -gt 0 ]; then
    pillow+=("$(/usr/bin/python3 -c '
import io, os, sys, time
from PIL import Image, ImageCms
Image.MAX_IMAGE_PIXELS = None
fallback = os.environ.get("FIRST_FRAME_PILLOW_PROFILE")
start = time.perf_counter()
srgb = ImageCms.createProfile("sRGB")
for path in sys.argv[1:]:
    with Image.open(path) as image:
        image.load()
        icc = image.info.get("icc_profile")
        if icc or fallback:
            source = ImageCms.ImageCmsProfile(io.BytesIO(icc) if icc else fallback)
            ImageCms.profileToProfile(image, source, srgb)
print(f"{(time.perf_counter() - start) * 1000:.1f}")' "$@")")
  fi
done
printf '%s\n' "${times[@]}" | summary "first frame"
if [ -n "$before" ]; then
  printf '%s\n' "${before_times[@]}" | summary "first frame of $before"
fi
if [ $# -gt 0 ]; then
  printf '%s\n' "${pillow[@]}" | summary "Pillow decoding the three"
fi
