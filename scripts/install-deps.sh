#!/usr/bin/env bash
# Installs the Debian 12 packages the editor, its tests, its benchmarks and its
# package need, asking apt only for what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libisal-dev libspng-dev libhwy-dev libx11-dev libxtst-dev fonts-liberation2
  libssl-dev libgtest-dev libbenchmark-dev zlib1g-dev
  xvfb xdotool x11-utils imagemagick python3-pil python3-numpy
  sway wtype grim qt6-wayland
  dpkg-dev lintian desktop-file-utils appstream librsvg2-bin
  clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
