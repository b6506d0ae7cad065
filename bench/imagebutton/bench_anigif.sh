#!/usr/bin/env bash
# The GIF loader's benchmark: makes a real animation of 20 frames of 640 x 480
# with ImageMagick (plasma with a moving disc, as a photo-like animation is
# coded: 1-4 MB), then runs bench_anigif on it, which writes the files made
# like those that once took minutes beside it and loads each.
#   BUILD   the build folder (default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${BUILD:-build}"
BENCH="$BUILD/bench/imagebutton/bench_anigif"
[ -x "$BENCH" ] || { echo "build first: cmake --build $BUILD --target bench_anigif" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick is missing (scripts/setup.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# New pictures every run: the seed changes the plasma.
seed=$RANDOM
for i in $(seq 0 19); do
  convert -size 640x480 -seed $((seed + i)) plasma:red-blue -blur 0x1 \
    \( -size 640x480 xc:none -fill white -draw "circle $((100 + i * 20)),240 $((140 + i * 20)),240" \) \
    -composite "$work/f$(printf %02d "$i").png"
done
convert -delay 10 -loop 0 "$work"/f*.png "$work/real.gif"
QT_QPA_PLATFORM=offscreen "$BENCH" "$work/real.gif" "$work"
