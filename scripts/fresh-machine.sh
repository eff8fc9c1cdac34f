#!/usr/bin/env bash
# Proves the README's two set-up commands on a fresh Debian 12 machine.
#
# It makes a bookworm root with mmdebstrap (the minbase variant: the
# essential and required packages and apt, plus git, ca-certificates and
# sudo, which a user who cloned the repository has), from the Debian mirror
# this machine's apt uses. Into it goes an ordinary clone of this
# repository's committed HEAD (uncommitted changes are not part of it), in
# /home/user/cobble-kit. There, as root, it runs
#
#   scripts/run.sh    until the editor maps its window titled Cobble-kit on
#                     an X server this machine provides (the user's display,
#                     which the root does not install), then closes it;
#   scripts/test.sh   to its end, its output passed through.
#
# The exit status is test.sh's; a window that does not appear, or a test that
# ctest did not run (a check that skipped itself), fails too.
#
#   scripts/fresh-machine.sh [--work DIR] [--keep] [--commit REV] [--command CMD]
#
#   --work DIR    where the root and the logs go (FRESH_MACHINE_WORK; by
#                 default a new folder under /var/tmp). DIR/root must not
#                 exist yet.
#   --keep        keep the root afterwards (FRESH_MACHINE_KEEP=1); by default
#                 it is removed, and so is the default work folder when all
#                 passed. Logs stay in a work folder that was given.
#   --commit REV  clone this commit instead of HEAD (FRESH_MACHINE_COMMIT).
#   --command CMD run the shell command CMD in the checkout instead of the
#                 two (FRESH_MACHINE_COMMAND), as scripts/package.sh, to see
#                 that another purpose of scripts/install-deps.sh is whole;
#                 its exit status is then this script's.
#
# FRESH_MACHINE_RUN_TIMEOUT (seconds, default 3600) bounds run.sh's install,
# build and start until the window shows. Each step says how long it took.
# It needs root (for mmdebstrap, chroot and the mounts) and installs
# mmdebstrap, Xvfb and xdotool on this machine when they are missing.
set -euo pipefail

usage() { sed -n '/^#   scripts\/fresh-machine.sh/,/^# It needs root/p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

work=${FRESH_MACHINE_WORK:-}
keep=${FRESH_MACHINE_KEEP:-}
commit=${FRESH_MACHINE_COMMIT:-HEAD}
command=${FRESH_MACHINE_COMMAND:-}
run_timeout=${FRESH_MACHINE_RUN_TIMEOUT:-3600}
while [ $# -gt 0 ]; do
  case "$1" in
    --work) [ $# -ge 2 ] || usage; work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --commit) [ $# -ge 2 ] || usage; commit=$2; shift 2 ;;
    --command) [ $# -ge 2 ] || usage; command=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "fresh-machine.sh: run it as root (mmdebstrap, chroot, mount)" >&2; exit 2; }

repo=$(cd "$(dirname "$0")/.." && pwd)
revision=$(git -C "$repo" rev-parse --verify "$commit^{commit}")
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
  echo "fresh-machine.sh: uncommitted changes in $repo are not part of the clone" >&2

given_work=$work
if [ -z "$work" ]; then
  mkdir -p /var/tmp
  work=$(mktemp -d /var/tmp/cobble-fresh-machine.XXXXXX)
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
root=$work/root
[ ! -e "$root" ] || { echo "fresh-machine.sh: $root exists already" >&2; exit 2; }
checkout=/home/user/cobble-kit

# --- Timing: every step is recorded, and the table is printed at the end,
# also when a step fails.
started=$SECONDS
steps=()
step_start=
begin() { step_start=$SECONDS; echo "== fresh machine: $1" >&2; }
record() { steps+=("$(printf '%-34s %5d s' "$1" "$2")"); }
finish() { record "$1" $((SECONDS - step_start)); }
report() {
  echo "== fresh machine: times (each step)" >&2
  local line
  for line in "${steps[@]}"; do echo "   $line" >&2; done
  printf '   %-34s %5d s\n' "total" $((SECONDS - started)) >&2
}

# Copies standard input to standard output unchanged and to the log $1 with
# each line's time in milliseconds since $2 (an EPOCHREALTIME without its dot).
stamp() {
  local log=$1 t0=$2 line now
  while IFS= read -r line || [ -n "$line" ]; do
    printf '%s\n' "$line"
    now=${EPOCHREALTIME/./}
    printf '%d %s\n' $(((now - t0) / 1000)) "$line" >>"$log"
  done
}
# The time in whole seconds of the first (or with "last", the last) line of
# log $1 that matches the extended regular expression $2; empty if none does.
mark() {
  awk -v pattern="$2" -v which="${3:-first}" '
    { time = $1; sub(/^[0-9]+ /, "") }
    $0 ~ pattern { found = time; if (which == "first") exit }
    END { if (found != "") printf "%d", found / 1000 }' "$1"
}

# --- Clean-up: the processes left inside the root, the X server started for
# run.sh, every mount under the root, then the root itself.
xvfb_pid=
in_root_processes() {
  local entry
  for entry in /proc/[0-9]*; do
    [ "$(readlink "$entry/root" 2>/dev/null)" = "$root" ] && echo "${entry#/proc/}"
  done
  return 0
}
end_root_processes() {
  local pids
  pids=$(in_root_processes)
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null || true
  for _ in $(seq 30); do
    [ -n "$(in_root_processes)" ] || return 0
    sleep 0.1
  done
  pids=$(in_root_processes)
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
}
under_root() {
  findmnt -rn -o TARGET | awk -v root="$root" '$0 == root || index($0, root "/") == 1'
}
unmount_root() {
  local target
  [ -d "$root" ] || return 0
  # Deepest first.
  while read -r target; do
    umount "$target" 2>/dev/null || umount -l "$target" || true
  done < <(under_root | sort -r)
}
cleanup() {
  local status=$?
  set +e
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  end_root_processes
  unmount_root
  if [ -n "$(under_root)" ]; then
    echo "fresh-machine.sh: mounts are left under $root; not removing it" >&2
  elif [ -z "$keep" ]; then
    rm -rf "$root"
    [ -n "$given_work" ] || [ "$status" -ne 0 ] || rm -rf "$work"
  fi
  report
  if [ -d "$work" ]; then echo "   work folder: $work" >&2; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# --- Host tools: mmdebstrap makes the root; Xvfb and xdotool stand for the
# user's display and look for the window in it.
missing=()
for tool in mmdebstrap:mmdebstrap Xvfb:xvfb xdotool:xdotool; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "fresh-machine.sh: installing on this machine: ${missing[*]}" >&2
  apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" </dev/null >/dev/null
fi

# --- The mirror: the Debian bookworm entries of this machine's apt sources,
# one-line and deb822 alike, so that the root reaches what this machine does.
sources=$work/debian.sources
{
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '/^[ \t]*deb[ \t]/ && $0 ~ /[ \t]bookworm(-updates|-security|-backports)?[ \t]/' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
      { enabled = $0 !~ /(^|\n)Enabled:[ \t]*no/; debs = $0 ~ /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ }
      enabled && debs && $0 ~ /(^|\n)Suites:[^\n]*[ \t]bookworm(-updates|-security|-backports)?([ \t]|\n|$)/' "$file"
  done
} >"$sources"
grep -q bookworm "$sources" || { echo "fresh-machine.sh: no Debian bookworm source in /etc/apt" >&2; exit 1; }
# Settings this machine's apt needs to take that mirror's answers (an old
# Release date, a proxy) come along; nothing else does.
aptopts=()
while IFS= read -r option; do
  aptopts+=("--aptopt=$option")
done < <(apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|http::Proxy|https::Proxy|http::proxy|https::proxy) ')

# --- The root.
begin "mmdebstrap (bookworm, minbase + git, ca-certificates, sudo)"
# dpkg without a sync after every file: the same packages, installed faster.
mmdebstrap --variant=minbase --include=git,ca-certificates,sudo \
  --dpkgopt=force-unsafe-io "${aptopts[@]}" \
  bookworm "$root" "$sources" </dev/null >"$work/mmdebstrap.log" 2>&1 || {
  cat "$work/mmdebstrap.log" >&2; exit 1; }
tail -1 "$work/mmdebstrap.log" >&2
finish "mmdebstrap"

# A booted machine's file systems. The root is bound onto itself first, so
# that everything below it can be told from this machine's own mounts, and
# none of them propagates back.
mount --bind "$root" "$root"
mount --make-private "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --make-rslave "$root/sys"
mount --bind /dev "$root/dev"
mount --make-private "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/tmp"
mount -t tmpfs -o mode=755,nosuid,nodev tmpfs "$root/run"
mkdir -m 755 "$root/run/user" && mkdir -m 700 "$root/run/user/0"
mkdir -m 1777 "$root/run/lock"
mkdir -m 1777 "$root/tmp/.X11-unix"
# A chroot has no init: packages that bring a service do not start it.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"

# What a logged-in user's shell has: a home, a UTF-8 locale (C.UTF-8 needs no
# locales package), a runtime folder.
root_env=(
  /usr/bin/env -i
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb LANG=C.UTF-8
  XDG_RUNTIME_DIR=/run/user/0
)

begin "git clone $revision"
mkdir -p "$root/home/user"
git clone -q --no-local "$repo" "$root$checkout"
git -C "$root$checkout" checkout -q --detach "$revision"
chroot "$root" "${root_env[@]}" git -C "$checkout" log -1 --format='   at %h %s' >&2
finish "clone"

# --- Another command alone, in place of the README's two.
if [ -n "$command" ]; then
  begin "$command"
  status=0
  chroot "$root" "${root_env[@]}" /bin/bash -c "cd $checkout && $command" </dev/null 2>&1 |
    stamp "$work/command.log" "${EPOCHREALTIME/./}" || status=${PIPESTATUS[0]}
  finish "$command"
  [ "$status" -eq 0 ] || { echo "fresh-machine.sh: $command failed with status $status" >&2; exit "$status"; }
  echo "fresh-machine.sh: $command passed on a fresh Debian 12 root" >&2
  exit 0
fi

# --- scripts/run.sh, on an X server of this machine's that the root sees
# through its socket.
begin "scripts/run.sh until the window shows"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "fresh-machine.sh: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
display=:$(cat "$work/display")
socket=/tmp/.X11-unix/X${display#:}
touch "$root$socket"
mount --bind "$socket" "$root$socket"

run_log=$work/run.log
mkfifo "$work/run.fifo"
t0=${EPOCHREALTIME/./}
stamp "$run_log" "$t0" <"$work/run.fifo" &
stamp_pid=$!
chroot "$root" "${root_env[@]}" DISPLAY="$display" /bin/bash -c "cd $checkout && exec scripts/run.sh" \
  </dev/null >"$work/run.fifo" 2>&1 &
run_pid=$!
window=
deadline=$((SECONDS + run_timeout))
while [ -z "$window" ]; do
  if ! kill -0 "$run_pid" 2>/dev/null; then
    status=0
    wait "$run_pid" || status=$?
    wait "$stamp_pid" || true
    echo "fresh-machine.sh: scripts/run.sh ended with status $status before a Cobble-kit window showed" >&2
    exit 1
  fi
  if [ $SECONDS -ge $deadline ]; then
    echo "fresh-machine.sh: no Cobble-kit window within $run_timeout s of scripts/run.sh" >&2
    exit 1
  fi
  sleep 1
  window=$(DISPLAY=$display timeout 10 xdotool search --onlyvisible --name '^Cobble-kit$' 2>/dev/null | head -1) || true
done
shown_ms=$(((${EPOCHREALTIME/./} - t0) / 1000))
# The window is the editor's that run.sh started (run.sh ends by exec'ing it).
owner=$(DISPLAY=$display xdotool getwindowpid "$window" 2>/dev/null) || owner=
[ "$owner" = "$run_pid" ] || {
  echo "fresh-machine.sh: the window $window belongs to process ${owner:-?}, not to scripts/run.sh ($run_pid)" >&2; exit 1; }
echo "   window $window mapped after $((shown_ms / 1000)) s; closing the editor" >&2
kill "$run_pid"
wait "$run_pid" 2>/dev/null || true
wait "$stamp_pid" || true
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=
umount "$root$socket"
rm -f "$root$socket" "$work/run.fifo"
build_from=$(mark "$run_log" '^\[[0-9]+/[0-9]+\] ')
build_to=$(mark "$run_log" '^\[[0-9]+/[0-9]+\] ' last)
record "run.sh: installs and configure" "${build_from:-0}"
record "run.sh: build" $((${build_to:-0} - ${build_from:-0}))
record "run.sh: start to a mapped window" $((shown_ms / 1000 - ${build_to:-0}))
finish "run.sh in all"

# --- scripts/test.sh, to its end.
begin "scripts/test.sh"
test_log=$work/test.log
t0=${EPOCHREALTIME/./}
status=0
chroot "$root" "${root_env[@]}" /bin/bash -c "cd $checkout && exec scripts/test.sh" </dev/null 2>&1 |
  stamp "$test_log" "$t0" || status=${PIPESTATUS[0]}
build_from=$(mark "$test_log" '^\[[0-9]+/[0-9]+\] ')
ctest_from=$(mark "$test_log" '^Test project ')
end=$(((${EPOCHREALTIME/./} - t0) / 1000000))
record "test.sh: installs and configure" "${build_from:-0}"
record "test.sh: build" $((${ctest_from:-$end} - ${build_from:-0}))
[ -z "$ctest_from" ] || record "test.sh: ctest" $((end - ctest_from))
finish "test.sh in all"
[ "$status" -eq 0 ] || { echo "fresh-machine.sh: scripts/test.sh failed with status $status" >&2; exit "$status"; }
grep -q '[0-9]\+% tests passed' "$test_log" || { echo "fresh-machine.sh: ctest reported no result" >&2; exit 1; }
# On a machine that test.sh set up itself every check can run: one that
# skipped itself is missing something.
not_run=$(awk '{ sub(/^[0-9]+ /, "") } /The following tests did not run/ { on = 1; next }
  on && /^[ \t]*[0-9]+ - / { print } on && !/^[ \t]*[0-9]+ - / { on = 0 }' "$test_log")
if [ -n "$not_run" ]; then
  echo "$not_run" >&2
  echo "fresh-machine.sh: ctest did not run every test" >&2
  exit 1
fi
echo "fresh-machine.sh: run.sh showed the editor and test.sh passed on a fresh Debian 12 root" >&2
