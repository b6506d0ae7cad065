#!/usr/bin/env bash
# Screenshots of the availability page and the reservation list page while
# another workstation holds the database alone, in German and in English,
# under Xvfb with a window manager: the pages' notices of what they could not
# read. They go to <artifacts>/availability-lock[-English].png and
# reservation-list-lock[-English].png. Each page waits the program's
# allowance for the lock first (a few seconds).
#   VLT_BUILD      build folder (default build)
#   VLT_ARTIFACTS  where the screenshots go (default <build>/artifacts)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${VLT_BUILD:-build}"
OUT="${VLT_ARTIFACTS:-$BUILD/artifacts}"
DEMO="$BUILD/tests/reservations/demo_locknotice"
[ -x "$DEMO" ] || { echo "no $DEMO: build the target demo_locknotice first" >&2; exit 1; }
source scripts/xvfb-program.sh
xvfb_session
mkdir -p "$OUT"
QT_QPA_PLATFORM=xcb "$DEMO" "$OUT"
QT_QPA_PLATFORM=xcb "$DEMO" "$OUT" English
for f in availability-lock reservation-list-lock; do
  echo "screenshots: $OUT/$f.png $OUT/$f-English.png"
done
