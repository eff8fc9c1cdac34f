#!/usr/bin/env bash
# A very large photo (by default 16320 x 12240, 200 megapixels) as the body
# part, with the bundled parts beside it: the time to its first painted frame
# and the program's peak memory until then, against the photo's RGBA size
# plus its file size, under a private Xvfb.
#
#   bench/large_photo.sh [BUILD_DIR [WIDTH HEIGHT [PHOTO]]]
#
# PHOTO is made with bench/make_photo.py when it does not exist.
set -euo pipefail
. "$(dirname "$0")/private_screen.sh"
build=${1:-build}
width=${2:-16320}
height=${3:-12240}
photo=${4:-/tmp/cobble-photos/rgb_${width}x${height}.png}
here=$(cd "$(dirname "$0")" && pwd)
[ -e "$photo" ] || { mkdir -p "$(dirname "$photo")"; /usr/bin/python3 "$here/make_photo.py" "$photo" "$width" "$height" rgb; }

copy=$(program_with_parts "$build" "$photo" "$build/bin/parts/conver1.png" "$build/bin/parts/conver2.png")
start_private_xvfb
trap 'kill $xvfb 2>/dev/null; rm -rf "$copy"' EXIT
file_mib=$(( $(stat -L -c %s "$photo") >> 20 ))
rgba_mib=$(( width * height * 4 >> 20 ))
echo "photo ${width}x${height}: file $file_mib MiB, RGBA $rgba_mib MiB; target peak $(( rgba_mib * 13 / 10 + file_mib )) MiB"
# The centre of the body part, at (150, 150) on the canvas.
FIRST_FRAME_PEAK=1 "$build/bench/first_frame" "$copy/cobble-kit" 150 150 2>&1 | sed 's/^\([0-9.]*\)$/first frame \1 ms/'
