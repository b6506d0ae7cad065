#!/usr/bin/env bash
# Screenshots of the backup and restore messages in both languages, under
# Xvfb with a window manager at the program's full-screen size, 1024 x 768:
# the backup of a database holding a value its restore would refuse (a word
# in an object's number of persons), and the restore of a file without a
# byte-order mark whose names are Windows-1252 but for 25 that a UTF-8 tool
# wrote and an object name too long for its column in Windows-1252: restored,
# its closing message names the object (restored as UTF-8) and the first 20
# names with both readings; and the restore of the same file all in UTF-8:
# the question of its reading, answered UTF-8, and its closing message.
#   BUILD          the build folder (default build)
# The pictures go to <BUILD>/artifacts: backup-refused-value-<language>.png,
# restore-named-values-<language>.png, restore-reading-question-<language>.png
# and restore-reading-<language>.png.
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD="${BUILD:-build}"
DIST="$BUILD/delivered"
SHOTS="$BUILD/tests/output/ui/vlt_backupshots"
[ -x "$DIST/vorlanta" ] && [ -x "$SHOTS" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }
. scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo openbox sqlite3
mkdir -p "$BUILD/artifacts"
xvfb_session wm 1024x768x24

# An object whose name fits its column only in UTF-8, then a block of
# groups: two names in Windows-1252 (or, in the UTF-8 file, in UTF-8), then
# 25 in UTF-8.
item() { printf '"%s"\r\n' "$1"; }
groups() {
  item "------------- vorlanta - Build 1.2.40"
  item "Table=tbl_Venues"
  item "Recordcount=1"
  item "Fields=2"
  item "lng.VenueID=1"
  item "str.VenueText=Saal"
  item "------------- vorlanta - Build 1.2.40"
  item "Table=tbl_VenueObjects"
  item "Recordcount=1"
  item "Fields=3"
  item "lng.VenueObjectID=1"
  item "lng.VenueFX=1"
  item "str.ObjectText=Tisch 4 – Terrasse „Süd“ für Gäste am Rondell."
utf8=(Ștefan Țurcanu Γιώργος Ольга Seán Łukasz Dvořák Ærøskøbing Zoë 王小明 Ελένη Иван Şahin Ağaoğlu
      Žofie Őrsi Nguyễn Ľubica Jiří Ådne Çelik Ñandú José Århus Ünal)
  item "------------- vorlanta - Build 1.2.40"
  item "Table=tbl_Groups"
  item "Recordcount=27"
  item "Fields=2"
  item "lng.GroupID=1"
  if [ "$1" = mixed ]; then printf '"str.GroupName=Gr\xfc\xdfe aus Z\xfcrich"\r\n'; else item "str.GroupName=Grüße aus Zürich"; fi
  item "lng.GroupID=2"
  if [ "$1" = mixed ]; then printf '"str.GroupName=Caf\xe9 \xbbAarhus \xc5\xab"\r\n'; else item "str.GroupName=Café »Aarhus Å«"; fi
  for i in "${!utf8[@]}"; do
    item "lng.GroupID=$((i + 3))"
    item "str.GroupName=${utf8[$i]} Gruppe"
  done
  item "End Of QZV"
  item "-------------------------------------------------------------"
}
groups mixed >"$work/mixed.bak"
groups utf8 >"$work/utf8.bak"

for language in Deutsch English; do
  fresh_program_folder "$DIST" "$work/prog"
  sqlite3 -bail "$work/prog/Data/data.mdb" \
    "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1, UseUserManagement=0, UseFullscreen=0;
     INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10);
     INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort)
       VALUES (1, 1, 'Tisch 1', 1, 'vier', 10);"
  QT_QPA_PLATFORM=xcb "$SHOTS" "$work/prog" "$BUILD/artifacts" "$language" "$work/prog/Backup/refused.bak" \
    "$work/mixed.bak" "$work/utf8.bak" 2>"$work/shots-$language.log" || {
    cat "$work/shots-$language.log" >&2
    exit 1
  }
  [ ! -e "$work/prog/Backup/refused.bak" ] || { echo "a refused backup left its file" >&2; exit 1; }
done
