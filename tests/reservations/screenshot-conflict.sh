#!/usr/bin/env bash
# The reservation editor's question after its save met another workstation's
# change (the reservation changed, then deleted meanwhile), in German and in
# English, under Xvfb with a window manager (demo_reservationconflict).
#   BUILD          the build folder (default build)
# The pictures go to <BUILD>/artifacts: reservation-conflict-changed-<language>.png
# and reservation-conflict-deleted-<language>.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${BUILD:-build}"
exec bash scripts/xvfb-program.sh "$BUILD/tests/reservations/demo_reservationconflict" "$BUILD/artifacts"
