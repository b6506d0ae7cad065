#!/usr/bin/env bash
# Screenshots of the reservation list page (with a cancelled reservation
# among the live ones, after a search and after a blank search) and of the
# availability page, in German and in English, under Xvfb with a window
# manager. They go to <artifacts>/reservation-list[-English].png,
# reservation-list-search[...], reservation-list-blank-search[...] and
# availability-commands[...].
#   VLT_BUILD      build folder (default build)
#   VLT_ARTIFACTS  where the screenshots go (default <build>/artifacts)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${VLT_BUILD:-build}"
OUT="${VLT_ARTIFACTS:-$BUILD/artifacts}"
DEMO="$BUILD/tests/reservations/demo_reservationlist"
[ -x "$DEMO" ] || { echo "no $DEMO: build the target demo_reservationlist first" >&2; exit 1; }
source scripts/xvfb-program.sh
xvfb_session
mkdir -p "$OUT"
QT_QPA_PLATFORM=xcb "$DEMO" "$OUT"
QT_QPA_PLATFORM=xcb "$DEMO" "$OUT" English
for f in reservation-list reservation-list-search reservation-list-blank-search availability-commands; do
  echo "screenshots: $OUT/$f.png $OUT/$f-English.png"
done
