#!/usr/bin/env bash
# Installs the Debian 12 packages that a purpose needs, asking apt only for
# what is missing.
#
#   scripts/install-deps.sh [PURPOSE...]
#
#   run      building and starting the editor (scripts/run.sh)
#   test     on top of run: the tests, end to end in Xvfb and on Wayland
#            included, and the benchmarks with their peers (scripts/test.sh);
#            golang-1.19-src for the part of PngSuite its Go sources hold
#   fuzz     on top of run: the libFuzzer targets, built with clang and the
#            sanitizers (scripts/fuzz.sh)
#   package  on top of run: building the Debian package and checking it
#   lint     the formatter and the static checks (scripts/lint.sh)
#   all      every purpose above (the default)
set -euo pipefail

run=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libspng-dev libisal-dev libhwy-dev libx11-dev libssl-dev zlib1g-dev fonts-liberation2
)
test=(
  libgtest-dev libbenchmark-dev libxtst-dev
  xvfb xdotool x11-utils imagemagick python3-pil python3-numpy
  sway wtype grim qt6-wayland
  golang-1.19-src
)
fuzz=(clang libclang-rt-14-dev)
lint=(clang-format clang-tidy)
package=(
  dpkg-dev lintian desktop-file-utils appstream librsvg2-bin
  xvfb xdotool x11-utils imagemagick python3-pil python3-numpy
)

[ $# -gt 0 ] || set -- all
packages=("${run[@]}")
for purpose in "$@"; do
  case "$purpose" in
    run) ;;
    test) packages+=("${test[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    package) packages+=("${package[@]}") ;;
    lint) packages+=("${lint[@]}") ;;
    all) packages+=("${test[@]}" "${fuzz[@]}" "${package[@]}" "${lint[@]}") ;;
    *) echo "usage: $0 [run|test|fuzz|package|lint|all]..." >&2; exit 2 ;;
  esac
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
