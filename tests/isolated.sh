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
#
#   isolated.sh <test program> [arguments]
set -u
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
"${run[@]}" "$@" &
child=$!
# A stop asked of this script (CTest's time-out) is passed on.
trap 'kill -TERM "$child" 2>/dev/null' TERM INT
status=0
wait "$child" || status=$?
# A trapped signal ends the first wait early: wait for the test itself.
while kill -0 "$child" 2>/dev/null; do
  wait "$child" || status=$?
done
rm -rf "$root"
exit "$status"
