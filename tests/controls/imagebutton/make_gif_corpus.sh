#!/usr/bin/env bash
# Writes the small animated GIFs of data/writers as common writers make them:
# ImageMagick, gifsicle (plain and optimised, with disposal modes), ffmpeg
# and Pillow, over opaque and transparent frames; each file's name says its
# writer and options. The files are kept in the repository (run this by hand
# to renew them; scripts/setup.sh installs the writers).
#   make_gif_corpus.sh [folder]   (default: data/writers beside this script)
set -euo pipefail
out="${1:-$(dirname "$0")/data/writers}"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Four frames of 48 x 36 in three colours (with the background ImageMagick adds,
# a full table whose last byte is not 0): a disc and a block moving over a ground;
# photo-like frames; the disc alone on a transparent ground. The delays differ.
for i in 0 1 2 3; do
  x=$((10 + i * 9))
  convert -size 48x36 xc:'#e8e0c8' +antialias \
    -fill '#50c85a' -draw "circle $x,16 $((x + 7)),16" \
    -fill '#402011' -draw "rectangle $((40 - i * 6)),3 $((44 - i * 6)),8" "$tmp/o$i.png"
  convert -size 48x36 -seed $((7 + i)) plasma:'#c04020-#2040c0' +antialias -fill '#f0e8a0' \
    -draw "circle $x,18 $((x + 7)),18" -resize 50% "$tmp/p$i.png"
  convert -size 48x36 xc:none +antialias -fill "rgb(230,$((60 + i * 40)),40)" -draw "circle $x,18 $((x + 7)),18" \
    "$tmp/t$i.png"
done
# ImageMagick without dithering: the same blocks, written in a fraction of
# the time.
opaque=("$tmp"/o?.png)
clear=("$tmp"/t?.png)
delays=(-delay 10 "$tmp/o0.png" -delay 20 "$tmp/o1.png" -delay 30 "$tmp/o2.png" -delay 40 "$tmp/o3.png")

convert -loop 0 +dither "${delays[@]}" "$out/imagemagick.gif"
convert -loop 0 +dither "${delays[@]}" -layers Optimize "$out/imagemagick-optimize.gif"
convert -loop 0 +dither -delay 8 "$tmp"/p?.png "$out/imagemagick-photo.gif"
convert -loop 0 +dither -delay 10 -interlace GIF "${opaque[@]}" "$out/imagemagick-interlaced.gif"
convert -loop 0 +dither -delay 10 -dispose Background "${clear[@]}" "$out/imagemagick-dispose-background.gif"
convert -loop 0 +dither -delay 10 -dispose Previous "${clear[@]}" "$out/imagemagick-dispose-previous.gif"
convert -loop 0 +dither -delay 10 -dispose None "${clear[@]}" -layers Optimize "$out/imagemagick-transparent-optimize.gif"

# gifsicle takes GIFs: ImageMagick's frames as the input.
gifsicle --loopcount=forever "$out/imagemagick.gif" > "$out/gifsicle.gif"
gifsicle -O2 --loopcount=forever "$out/imagemagick.gif" > "$out/gifsicle-O2.gif"
gifsicle -O3 --colors 64 --no-warnings --loopcount=forever "$out/imagemagick.gif" > "$out/gifsicle-O3-colors.gif"
gifsicle -O2 --disposal background "$out/imagemagick-dispose-background.gif" > "$out/gifsicle-O2-dispose-background.gif"
gifsicle -O3 --disposal previous "$out/imagemagick-dispose-previous.gif" > "$out/gifsicle-O3-dispose-previous.gif"

ffmpeg -v error -y -framerate 5 -i "$tmp/o%d.png" -loop 0 "$out/ffmpeg.gif"
ffmpeg -v error -y -framerate 5 -i "$tmp/o%d.png" \
  -filter_complex "split[a][b];[a]palettegen[p];[b][p]paletteuse" -loop 0 "$out/ffmpeg-palette.gif"
ffmpeg -v error -y -framerate 5 -i "$tmp/t%d.png" \
  -filter_complex "split[a][b];[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128" \
  -loop 0 "$out/ffmpeg-transparent.gif"

/usr/bin/python3 - "$tmp" "$out" <<'PY'
import sys
from PIL import Image
tmp, out = sys.argv[1], sys.argv[2]
opaque = [Image.open(f"{tmp}/o{i}.png").convert("RGB") for i in range(4)]
clear = [Image.open(f"{tmp}/t{i}.png").convert("RGBA") for i in range(4)]
opaque[0].save(f"{out}/pillow.gif", save_all=True, append_images=opaque[1:], duration=[100, 200, 300, 400], loop=0)
opaque[0].save(f"{out}/pillow-unoptimized.gif", save_all=True, append_images=opaque[1:], duration=100, loop=0,
               optimize=False)
clear[0].save(f"{out}/pillow-transparent-dispose-background.gif", save_all=True, append_images=clear[1:],
              duration=100, loop=0, disposal=2)
clear[0].save(f"{out}/pillow-transparent.gif", save_all=True, append_images=clear[1:], duration=100, loop=0)
PY
