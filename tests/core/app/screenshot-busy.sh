#!/usr/bin/env bash
# Pictures, in German and English, of what the user reads when another
# workstation holds the database locked (a save, a search, the reservation
# editor and a drop-down, from the screen tour's "busy" mode), of a save on a
# full disk, and of a start-up message (the database path is a folder), under
# Xvfb with a window manager, into build/artifacts/:
# busy-<language>-busy-save.png, busy-<language>-busy-search.png,
# busy-<language>-busy-reservation.png, busy-<language>-busy-dropdown.png,
# busy-<language>-fulldisk-save.png, busy-<language>-busy-printout.png and startup-folder-<language>.png.
#   VLT_DIST       program folder to copy (default build/delivered, as delivered)
#   VLT_ARTIFACTS  where the pictures go (default build/artifacts)
set -euo pipefail
cd "$(dirname "$0")/../../.."
DIST="${VLT_DIST:-build/delivered}"
OUT="${VLT_ARTIFACTS:-build/artifacts}"
TOUR="${VLT_TOUR:-build/tests/core/app/vlt_screentour}"
[ -x "$DIST/vorlanta" ] && [ -x "$TOUR" ] || { echo "build the program and vlt_screentour first" >&2; exit 1; }
source scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo xwininfo import openbox sqlite3
mkdir -p "$OUT"
xvfb_session

for language in Deutsch English; do
  fresh_program_folder "$DIST" "$work/prog"
  sqlite3 "$work/prog/Data/data.mdb" ".read scripts/screens-sample.sql" \
    "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1" \
    "INSERT OR REPLACE INTO tbl_Groups (GroupID, GroupName) VALUES (99, 'Stammgäste')"
  QT_QPA_PLATFORM=xcb "$TOUR" "$work/prog" "$OUT" "busy-$language" busy 2>"$work/tour-$language.log" || {
    cat "$work/tour-$language.log" >&2
    exit 1
  }
done

# A start-up message comes before the settings: in the system's language.
for language in Deutsch English; do
  locale=$([ "$language" = Deutsch ] && echo de_DE.UTF-8 || echo en_US.UTF-8)
  title=$([ "$language" = Deutsch ] && echo Datenbankfehler || echo "Database error")
  fresh_program_folder "$DIST" "$work/prog"
  rm -f "$work/prog/Data/data.mdb"
  mkdir "$work/prog/Data/data.mdb"
  LANG=$locale LC_ALL= QT_QPA_PLATFORM=xcb "$work/prog/vorlanta" 2>"$work/start.log" &
  program=$!
  xvfb_track "$program"
  shoot_window "$title" "$OUT/startup-folder-$language.png" "$program" "$work/start.log"
done
