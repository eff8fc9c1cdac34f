#!/usr/bin/env bash
# Installs the Debian 12 packages that a purpose needs, asking apt only for
# what is missing. Each purpose names every program, library and Python
# module that its scripts and the tests they run call, whatever apt's
# recommendations would bring anyway.
#
#   scripts/install-deps.sh [PURPOSE...]
#
#   run      building and starting the editor (scripts/run.sh)
#   test     on top of run: the tests, end to end in Xvfb and on Wayland
#            included, the installed layout's checks (the desktop and
#            AppStream validators, the scalable icon drawn by rsvg-convert),
#            and the benchmarks with their peers (scripts/test.sh,
#            scripts/sanitize.sh, scripts/screenshot.sh, bench/);
#            golang-1.19-src for the part of PngSuite its Go sources hold;
#            colord-data for display profiles with a plain effect
#   fuzz     on top of run: the libFuzzer targets, built with clang and the
#            sanitizers (scripts/fuzz.sh)
#   package  on top of run: building the Debian package and checking it
#            (scripts/package.sh)
#   lint     on top of run: the formatter and the static checks over the
#            files git lists, with the compile commands of the default build,
#            which configures the tests and benchmarks too (scripts/lint.sh)
#   docs     the drawings of docs/ (docs/drawings/make.sh, Graphviz) and the
#            plots of the figures (bench/plot_figures.py, matplotlib); the
#            figures themselves need test (bench/run_figures.sh)
#   all      every purpose above (the default)
set -euo pipefail

run=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libspng-dev libisal-dev libhwy-dev libx11-dev libssl-dev zlib1g-dev fonts-liberation2
  liblcms2-dev
)
# The end-to-end checks: the program in a private Xvfb, driven by xdotool,
# looked at with xdpyinfo, xwininfo and xprop (x11-utils) and ImageMagick's
# import, against a model drawn by Pillow under /usr/bin/python3.
end_to_end=(xvfb xdotool x11-utils imagemagick python3 python3-pil)
# The installed layout's checks (tests/install/test_installed.py).
installed=(desktop-file-utils appstream librsvg2-bin)
# objdump (binutils) reads the libraries' symbol tables for a test of their
# static data; scripts/sanitize.sh builds with CMake's default generator, Unix
# Makefiles.
test=(
  libgtest-dev libbenchmark-dev libxtst-dev
  "${end_to_end[@]}" python3-numpy "${installed[@]}"
  sway wtype grim qt6-wayland
  golang-1.19-src
  colord-data
  binutils make
)
fuzz=(clang libclang-rt-14-dev make)
# lint.sh configures the default build, tests and benchmarks included, for
# its compile commands.
lint=(clang-format clang-tidy git libgtest-dev libbenchmark-dev python3)
docs=(graphviz python3 python3-matplotlib)
# cpack's Debian generator runs file(1) and dpkg-shlibdeps over the program.
package=(
  dpkg-dev file lintian
  "${end_to_end[@]}" "${installed[@]}"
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
    docs) packages+=("${docs[@]}") ;;
    all) packages+=("${test[@]}" "${fuzz[@]}" "${package[@]}" "${lint[@]}" "${docs[@]}") ;;
    *) echo "usage: $0 [run|test|fuzz|package|lint|docs|all]..." >&2; exit 2 ;;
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
