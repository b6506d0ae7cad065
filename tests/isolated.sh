#!/usr/bin/env bash
# Runs one test in a home of its own: HOME, the XDG folders (configuration,
# data, cache, runtime) and the temporary folder lie in a fresh folder that
# goes when the test ends, and no session bus is inherited. Tests of two
# build trees run at once, or of one tree in parallel, so share no file
# outside their build tree: not the user's settings (Layvault's among them),
# the documents folder, Qt's test-mode folders (~/.qttest) nor /tmp names.
# The test's files are thrown away afterwards, so their syncs to the disk are
# skipped (eatmydata, where installed): on a machine whose disk other work
# keeps busy, each sync waits for that work, and a test's thousands of them
# (every commit of a database) cost it more than all its own work.
# The test runs under a subreaper (tests/harness/testreaper.c): every
# process it starts, detached or orphaned ones too, is ended once the test
# ends or is stopped, before this script ends.
#
#   isolated.sh <vlt_testreaper> <test program> [arguments]
set -u
reaper=$1
shift
if [ ! -x "$reaper" ]; then
  echo "isolated.sh: $reaper is missing: build the target vlt_testreaper" >&2
  exit 1
fi
root=$(mktemp -d "${TMPDIR:-/tmp}/vlt-test.XXXXXX") || exit 1
mkdir -p "$root/home" "$root/tmp" "$root/run"
# As /tmp is: tests that stand for other users reach their files through it.
chmod 755 "$root"
chmod 1777 "$root/tmp"
chmod 700 "$root/run"
export HOME=$root/home TMPDIR=$root/tmp XDG_RUNTIME_DIR=$root/run
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
export XDG_STATE_HOME=$HOME/.local/state
unset DBUS_SESSION_BUS_ADDRESS XDG_DOCUMENTS_DIR XDG_DESKTOP_DIR XAUTHORITY

run=()
command -v eatmydata >/dev/null && run=(eatmydata --)
# A stop asked of this script is passed on: the reaper stops the test and
# ends all it started (one asked before it runs, once it does).
child="" stop=""
trap 'stop=1; [ -n "$child" ] && kill -TERM "$child" 2>/dev/null' TERM INT HUP
"$reaper" "${run[@]}" "$@" &
child=$!
[ -n "$stop" ] && kill -TERM "$child" 2>/dev/null
status=0
wait "$child" || status=$?
# A trapped signal ends the first wait early: wait for the reaper itself.
while kill -0 "$child" 2>/dev/null; do
  wait "$child" || status=$?
done
rm -rf "$root"
exit "$status"
