#!/usr/bin/env bash
# A screenshot of the locked program under Xvfb with a compositor (the
# backdrop is translucent): a copy of the program folder gets a database with
# user management on and two more users; the main window's screenshot script
# clicks the lock button, chooses a user by typing, types a password and
# takes the screen over the main window into <artifacts>/lock-login.png.
#   VLT_DIST       program folder to copy (default build/delivered, as delivered)
#   VLT_ARTIFACTS  where the screenshot goes (default build/artifacts)
set -euo pipefail
cd "$(dirname "$0")/../../.."
DIST="${VLT_DIST:-build/delivered}"
OUT="${VLT_ARTIFACTS:-build/artifacts}"
[ -x "$DIST/vorlanta" ] || { echo "no program in $DIST: build it first" >&2; exit 1; }
for tool in sqlite3 xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$DIST" "$work/dist"
db="$work/dist/Data/data.mdb"
rm -f "$db"
sqlite3 -bail "$db" ".read data/schema.sql"
sqlite3 -bail "$db" <<'SQL'
UPDATE tbl_Settings SET UseUserManagement=1, HideWizard=1;
INSERT INTO tbl_Users (UserID, Login, Password, FirstName, LastName, UserTypeFX) VALUES
  (1, 'anna', 'alt', 'Anna', 'Keller', 2), (2, 'tom', 'neu', 'Tom', 'Berger', 2);
SQL

# The lock button stands right of the hidden settings button, left of quit.
cat >"$work/steps.sh" <<'STEPS'
xdotool mousemove --window "$WINDOW" 968 34 click 1
sleep 1.2
# Without a window manager the keys go to the window under the pointer.
xdotool mousemove --window "$WINDOW" 600 470
xdotool type --delay 80 "a"
xdotool key Tab
xdotool type --delay 80 "geheim"
sleep 0.5
STEPS

VLT_DIST="$work/dist" VLT_ARTIFACTS="$OUT" VLT_SHOT_NAME=lock-login.png VLT_SHOT_STEPS="$work/steps.sh" \
  VLT_COMPOSITE=1 VLT_QUIT_AFTER_MS=9000 bash scripts/screenshot-main.sh
