#!/usr/bin/env bash
# Screenshots of the mail's refused-recipient message in both languages,
# under Xvfb with a window manager at the program's full-screen size, 1024 x
# 768: a customer's e-mail field holding a pasted address block (the name on
# one line, the address on the next) and a name without an address.
#   BUILD          the build folder (default build)
# The pictures go to <BUILD>/artifacts: mail-refused-entries-<language>.png.
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD="${BUILD:-build}"
DIST="$BUILD/delivered"
SHOTS="$BUILD/tests/output/mail/vlt_mailshots"
[ -x "$DIST/vorlanta" ] && [ -x "$SHOTS" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }
. scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo openbox sqlite3
mkdir -p "$BUILD/artifacts"
xvfb_session wm 1024x768x24

for language in Deutsch English; do
  fresh_program_folder "$DIST" "$work/prog"
  sqlite3 -bail "$work/prog/Data/data.mdb" \
    "UPDATE tbl_Settings SET LanguageFile='$language', HideWizard=1, UseUserManagement=0, UseFullscreen=0;
     INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10);
     INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort)
       VALUES (1, 1, 'Tisch 1', 1, 4, 10);
     INSERT INTO tbl_Clients (ClientID, LastName, FirstName, Email)
       VALUES (1, 'O''Brien', 'Seán', 'Seán O''Brien' || char(13, 10) || 'sean.obrien@example.ie; Anna Müller');
     INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, LastName, ListClient, Persons, Active)
       VALUES (1, 1, '2026-12-24 18:30:00', '2026-12-24 22:00:00', 'O''Brien', 'O''Brien Seán', 4, 1);
     INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (1, 1);"
  HOME="$work/home" XDG_DOCUMENTS_DIR="$work/home/Documents" QT_QPA_PLATFORM=xcb \
    "$SHOTS" "$work/prog" "$BUILD/artifacts" "$language" 1 2>"$work/shots-$language.log" || {
    cat "$work/shots-$language.log" >&2
    exit 1
  }
done
