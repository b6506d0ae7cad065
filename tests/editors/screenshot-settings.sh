#!/usr/bin/env bash
# Screenshots of the settings moments in both languages, under Xvfb with a
# window manager at the program's full-screen size, 1024 x 768: the venue
# picker with 20 venues (two columns, every one on the screen) and the
# message right after user management was switched on in the settings.
#   BUILD          the build folder (default build)
# The pictures go to <BUILD>/artifacts: venue-picker-20-<language>.png and
# usermanagement-on-<language>.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${BUILD:-build}"
DIST="$BUILD/delivered"
SHOTS="$BUILD/tests/core/app/vlt_settingsshots"
[ -x "$DIST/vorlanta" ] && [ -x "$SHOTS" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }
. scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo openbox sqlite3
mkdir -p "$BUILD/artifacts"
xvfb_session wm 1024x768x24

venues=""
for i in $(seq 1 20); do
  venues="$venues${venues:+,} ($i, 'Raum $i', 1, $i)"
done
for language in Deutsch English; do
  fresh_program_folder "$DIST" "$work/prog"
  sqlite3 -bail "$work/prog/Data/data.mdb" \
    "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1, UseUserManagement=0, UseFullscreen=0;
     INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES $venues;"
  QT_QPA_PLATFORM=xcb "$SHOTS" "$work/prog" "$BUILD/artifacts" "$language" 2>"$work/shots-$language.log" || {
    cat "$work/shots-$language.log" >&2
    exit 1
  }
done
