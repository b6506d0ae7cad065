#!/usr/bin/env bash
# Pictures, in German and English, of what a first start tells when the disk
# of its database is full, and of the start-up message for a Data folder the
# program's user may not enter, under Xvfb with a window manager, into
# build/artifacts/: fulldisk-<language>.png and startup-unentered-<language>.png.
# The full disk is a small one of the program's own (tmpfs in a mount
# namespace, as the superuser or in a user namespace); the English start is
# the one an installation chose English for (Data/Language.ini). The folder
# of mode 000 keeps out any user but the superuser: as the superuser the
# program runs as nobody.
#   VLT_DIST       program folder to copy (default build/delivered, as delivered)
#   VLT_ARTIFACTS  where the pictures go (default build/artifacts)
set -euo pipefail
cd "$(dirname "$0")/../../.."
DIST="${VLT_DIST:-build/delivered}"
OUT="${VLT_ARTIFACTS:-build/artifacts}"
[ -x "$DIST/vorlanta" ] || { echo "build the program first" >&2; exit 1; }
source scripts/xvfb-program.sh

need_tools Xvfb xdpyinfo xwininfo import openbox unshare
mkdir -p "$OUT"
xvfb_session
own_mounts=(unshare --mount --propagation private)
[ "$(id -u)" = 0 ] || own_mounts+=(--map-root-user)

for language in Deutsch English; do
  title=$(sed -n 's/^kvtext\.1660=//p' "language/$language.language" | tr -d '\r')
  fresh_program_folder "$DIST" "$work/prog"
  cp "$work/prog/Data/data.mdb" "$work/data.mdb"
  # The delivered database alone on a disk that has no room left.
  "${own_mounts[@]}" bash -c '
    set -e
    mount -t tmpfs -o size=16m smalldisk "$1/Data"
    cp "$2" "$1/Data/data.mdb"
    [ "$3" = English ] && printf "English\r\n" >"$1/Data/Language.ini"
    mount -o remount,size="$(df --output=used -B1 "$1/Data" | tail -1 | tr -d " ")" smalldisk "$1/Data"
    exec env QT_QPA_PLATFORM=xcb "$1/vorlanta"
  ' _ "$work/prog" "$work/data.mdb" "$language" 2>"$work/start.log" &
  program=$!
  xvfb_track "$program"
  shoot_window "$title" "$OUT/fulldisk-$language.png" "$program" "$work/start.log"
done

# Before a language is loaded: in the system's language.
as_nobody=()
[ "$(id -u)" = 0 ] && as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
for language in Deutsch English; do
  locale=$([ "$language" = Deutsch ] && echo de_DE.UTF-8 || echo en_US.UTF-8)
  title=$([ "$language" = Deutsch ] && echo Datenbankfehler || echo "Database error")
  fresh_program_folder "$DIST" "$work/prog"
  chmod 755 "$work"
  chmod 000 "$work/prog/Data"
  LANG=$locale LC_ALL= QT_QPA_PLATFORM=xcb HOME=/tmp "${as_nobody[@]}" "$work/prog/vorlanta" 2>"$work/start.log" &
  program=$!
  xvfb_track "$program"
  shoot_window "$title" "$OUT/startup-unentered-$language.png" "$program" "$work/start.log"
  chmod 755 "$work/prog/Data"
done
