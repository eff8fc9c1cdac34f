#!/usr/bin/env bash
# Builds the Debian package in build-deb/ (installed under /usr, with Debian's
# hardening flags, without the tests and benchmarks) and checks it: lintian,
# apt's resolution of its dependencies on this machine and on a bare one, and
# the unpacked package's files and program (tests/install/test_installed.py:
# the validators, the icon, and the program started through its symlink
# under Xvfb).
#
#   scripts/package.sh [--install]   ->  build-deb/cobble-kit_VERSION_amd64.deb
#
# With --install it also installs the package on this machine with apt-get,
# runs the same checks on the installed program, and removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."
install=
case "${1:-}" in
  --install) install=1 ;;
  "") ;;
  *) echo "usage: $0 [--install]" >&2; exit 2 ;;
esac
scripts/install-deps.sh package
build=build-deb

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCOBBLE_TESTS=OFF -DCOBBLE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j2
rm -f "$build"/cobble-kit_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$PWD/$build"/cobble-kit_*_amd64.deb)

echo "== lintian (informational tags shown; an error or a warning fails)"
lintian --fail-on error,warning --display-info "$deb" >"$build/lintian.log" 2>&1 || {
  cat "$build/lintian.log" >&2; echo "package.sh: lintian found errors or warnings" >&2; exit 1; }
grep -v 'running with root privileges' "$build/lintian.log" || true

version=$(dpkg-deb -f "$deb" Version)
zcat "$build/packaging/changelog.gz" | head -1 | grep -q "^cobble-kit ($version) " || {
  echo "package.sh: packaging/changelog has no entry for version $version at its top" >&2; exit 1; }

echo "== apt's resolution of the dependencies, here and on a machine with nothing installed"
for status in /var/lib/dpkg/status /dev/null; do
  plan=$(apt-get install --simulate -o Dir::State::status="$status" "$deb" 2>&1) || {
    echo "$plan" >&2; echo "package.sh: apt cannot install $deb (dpkg status $status)" >&2; exit 1; }
  grep -q '^Inst cobble-kit ' <<<"$plan" || { echo "$plan" >&2; exit 1; }
  echo "$status: $(grep -c '^Inst ' <<<"$plan") packages to install"
done

echo "== the unpacked package"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 tests/install/test_installed.py "$root/usr/bin/cobble-kit" "$build/evidence"

if [ -n "$install" ]; then
  echo "== installed with apt-get, then removed"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if dpkg-query -W -f='${Status}' cobble-kit 2>/dev/null | grep -q 'install ok installed'; then
    echo "package.sh: cobble-kit is installed already; not touching it" >&2; exit 1
  fi
  trap 'rm -rf "$root"; DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -q -o DPkg::Lock::Timeout=300 cobble-kit >/dev/null 2>&1 || true' EXIT
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" >"$build/apt.log" 2>&1 || {
    cat "$build/apt.log" >&2; exit 1; }
  PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 tests/install/test_installed.py /usr/bin/cobble-kit "$build/evidence"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -q -o DPkg::Lock::Timeout=300 cobble-kit >>"$build/apt.log" 2>&1
  left=$(ls -d /usr/bin/cobble-kit /usr/libexec/cobble-kit /usr/share/applications/cobble-kit.desktop 2>/dev/null || true)
  [ -z "$left" ] || { echo "package.sh: apt-get remove left $left" >&2; exit 1; }
  echo "installed, checked and removed"
fi
echo "Built and checked $deb"
