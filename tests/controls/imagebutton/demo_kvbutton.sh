#!/usr/bin/env bash
# Shows the image button demo under a window manager on a display of its own
# and leaves a screenshot; with a GIF file, a strip of its frames as the
# animated button shows them above Qt's own:
#
#   tests/controls/imagebutton/demo_kvbutton.sh [build] [picture] [gif]
set -euo pipefail
B=${1:-build}
OUT=${2:-$B/artifacts/kv_button_demo.png}
mkdir -p "$(dirname "$OUT")"
bash "$(dirname "$0")/../../../scripts/xvfb-program.sh" --screen 1024x768x24 \
  "$B/tests/controls/imagebutton/demo_kvbutton" "$OUT" 1700 ${3:+"$(realpath "$3")"}
echo "$OUT"
