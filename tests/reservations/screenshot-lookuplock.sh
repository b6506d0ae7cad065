#!/usr/bin/env bash
# The reservation editor after a duration picked while another workstation
# holds the database alone: its message, and the drop-down, end time and
# summary kept, in German and in English, under Xvfb with a window manager
# (demo_lookuplock).
#   BUILD          the build folder (default build)
# The pictures go to <BUILD>/artifacts/lookups:
# lookups-duration-message-<language>.png and lookups-duration-kept-<language>.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${BUILD:-build}"
exec bash scripts/xvfb-program.sh "$BUILD/tests/reservations/demo_lookuplock" "$BUILD/artifacts/lookups"
