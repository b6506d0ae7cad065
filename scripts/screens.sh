#!/usr/bin/env bash
# Pictures of every window and every open drop-down list of the program in
# both languages, taken under Xvfb with a window manager (openbox) on a copy
# of the program folder with sample data, into build/artifacts/screens/ with
# an index page (screens/index.html) showing them all; Switched-*.png show the
# main window, the reservation editor and a question right after a switch
# from German to English without a restart; Restored-<language>-*.png show a
# restore, started in that language, of a backup made in the other one: Qt's
# file chooser, the question, the message and the main window after it.
# The screen is 1280x800 (VLT_SCREEN, as Xvfb's -screen takes it).
#   VLT_DIST       program folder to copy (default build/delivered, as delivered)
#   VLT_ARTIFACTS  where screens/ goes (default build/artifacts)
# With the argument "switched" only the pictures after the switch are taken,
# with "restored" only those of the restores.
set -euo pipefail
only_switched=""
only_restored=""
[ "${1:-}" = "switched" ] && only_switched=1
[ "${1:-}" = "restored" ] && only_restored=1
export XVFB_SCREEN="${VLT_SCREEN:-1280x800x24}"
cd "$(dirname "$0")/.."
DIST="${VLT_DIST:-build/delivered}"
OUT="${VLT_ARTIFACTS:-build/artifacts}/screens"
TOUR="${VLT_TOUR:-build/tests/core/app/vlt_screentour}"
[ -x "$DIST/vorlanta" ] && [ -x "$TOUR" ] || { bash scripts/build.sh; }
source scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo openbox sqlite3
mkdir -p "$OUT"
if [ -n "$only_switched" ]; then rm -f "$OUT"/Switched-*.png
elif [ -n "$only_restored" ]; then rm -f "$OUT"/Restored-*.png
else rm -f "$OUT"/*.png "$OUT"/*.txt; fi

xvfb_session

# The tour on a fresh copy of the program folder with the sample data,
# started in a language: tour <language> <prefix> [<tour's mode>].
tour() {
  local language=$1 prefix=$2
  shift 2
  fresh_program_folder "$DIST" "$work/prog"
  sqlite3 "$work/prog/Data/data.mdb" ".read scripts/screens-sample.sql" \
    "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1"
  QT_QPA_PLATFORM=xcb "$TOUR" "$work/prog" "$OUT" "$prefix" "$@" 2>"$work/tour-$prefix.log" || {
    cat "$work/tour-$prefix.log" >&2
    exit 1
  }
}

for language in $([ -n "$only_switched$only_restored" ] || echo Deutsch English); do
  tour "$language" "$language"
done

# A restore of a backup in the other language, started in each language.
for language in $([ -n "$only_switched" ] || echo Deutsch English); do
  tour "$language" "Restored-$language" --restore
done
if [ -n "$only_restored" ]; then
  echo "screens: $(ls "$OUT"/Restored-*.png | wc -l) pictures of the restores"
  exit 0
fi

# Started in German, switched to English in the settings, no restart.
tour Deutsch Switched English

if [ -n "$only_switched" ]; then
  echo "screens: $(ls "$OUT"/Switched-*.png | wc -l) pictures after the switch"
  exit 0
fi

# The index page: both languages side by side, one row per picture.
{
  echo '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Vorlanta screens</title>'
  echo '<style>body{background:#33292a;color:#dde6eb;font-family:sans-serif}td{vertical-align:top;padding:8px}img{max-width:640px;border:1px solid #a2cadd}</style></head><body>'
  echo '<h1>Vorlanta: every window and drop-down</h1><table><tr><th>Deutsch</th><th>English</th></tr>'
  while IFS=$'\t' read -r file caption; do
    [ -n "$file" ] || continue
    other="English${file#Deutsch}"
    printf '<tr><td><div>%s</div><img src="%s"></td><td><img src="%s"></td></tr>\n' "${file#Deutsch-}" "$file" "$other"
  done < "$OUT/Deutsch.txt"
  echo '</table></body></html>'
} > "$OUT/index.html"
echo "screens: $(ls "$OUT"/*.png | wc -l) pictures, index $OUT/index.html"
