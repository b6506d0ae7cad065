#!/usr/bin/env bash
# The time picker after its quick period "Mittag" was clicked while another
# workstation holds the database alone: the message over the picker, the
# picker still open after it with the page's window as it was, and the
# period taken by the same click once the lock is gone, in German and in
# English, under Xvfb with a window manager (demo_quickperiod).
#   BUILD          the build folder (default build)
# The pictures go to <BUILD>/artifacts/quickperiod:
# quickperiod-message-<language>.png, quickperiod-picker-<language>.png and
# quickperiod-taken-<language>.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${BUILD:-build}"
exec bash scripts/xvfb-program.sh "$BUILD/tests/reservations/demo_quickperiod" "$BUILD/artifacts/quickperiod"
