#!/usr/bin/env bash
# Screenshots, in both languages, under Xvfb with a window manager, of the
# editors when another workstation takes the database right after a save:
# the venue editor (an object saved while a venue name is typed) and the
# opening-hours editor (a closed day saved while the week's hours are
# typed), each with its message (the change saved, not read back yet) and
# as it stays with the typed input; the venue editor's question and message
# when an object is deleted; and the message of the settings editor's OK whose settings
# were saved but could not be read back yet.
#   BUILD          the build folder (default build)
#   OUT            the picture folder (default <BUILD>/artifacts/editors-keep)
# The pictures: venues-message-, venues-kept-, venues-delete-question-,
# venues-deleted-message-, openhours-message-, openhours-kept- and
# settings-message-<language>.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${BUILD:-build}"
DIST="$BUILD/delivered"
SHOTS="$BUILD/tests/core/app/vlt_editorskeepshots"
OUT="${OUT:-$BUILD/artifacts/editors-keep}"
[ -x "$DIST/vorlanta" ] && [ -x "$SHOTS" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }
. scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo openbox sqlite3
mkdir -p "$OUT"
xvfb_session wm 1024x768x24

for language in Deutsch English; do
  fresh_program_folder "$DIST" "$work/prog"
  sqlite3 -bail "$work/prog/Data/data.mdb" \
    "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1, UseUserManagement=0, UseFullscreen=0;
     INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10);
     INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort)
       VALUES (1, 1, 'Tisch 1', 1, 4, 10), (2, 1, 'Tisch 2', 1, 6, 20);
     INSERT INTO tbl_ClosedDays (ClosedDayID, DayName, ClosedDate, Yearly, Created, MutDate, MutUser)
       VALUES (1, 'Betriebsferien', 46300, 0, 46300, 46300, 'System');"
  QT_QPA_PLATFORM=xcb "$SHOTS" "$work/prog" "$OUT" "$language" 2>"$work/shots-$language.log" || {
    cat "$work/shots-$language.log" >&2
    exit 1
  }
done
