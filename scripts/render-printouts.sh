#!/usr/bin/env bash
# Renders the printouts as the word processor shows them: demo_printouts
# fills the period list, the week list, the month overview and the sheet of a
# three-day booking on a small fixture (a cancelled occurrence among them) and
# grabs the reservation list with it; LibreOffice turns each document into a
# PDF and pdftoppm each page into a PNG, all into build/artifacts/printouts/.
# Installs LibreOffice Writer and poppler-utils when they are missing.
#   VLT_ARTIFACTS  where the folder printouts/ goes (default build/artifacts)
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="${VLT_ARTIFACTS:-build/artifacts}/printouts"
mkdir -p "$OUT"

if ! command -v soffice >/dev/null || ! command -v pdftoppm >/dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    libreoffice-writer-nogui poppler-utils
fi
source scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo soffice pdftoppm

cmake --build build -j4 --target demo_printouts
demo=$(find build -name demo_printouts -type f -perm -u+x | head -n 1)
[ -n "$demo" ] || { echo "demo_printouts was not built" >&2; exit 1; }

xvfb_session plain
QT_QPA_PLATFORM=xcb "$demo" "$OUT"

for doc in "$OUT"/*.docx; do
  name=$(basename "$doc" .docx)
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to pdf --outdir "$OUT" "$doc" >/dev/null
  rm -f "$OUT/$name"-*.png
  pdftoppm -png -r 70 "$OUT/$name.pdf" "$OUT/$name"
  echo "$name: $(ls "$OUT/$name"-*.png | wc -l) page(s)"
done
