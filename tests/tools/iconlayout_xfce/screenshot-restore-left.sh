#!/usr/bin/env bash
# Screenshots of the box of a restore that left icons where they stood, in
# German and English: "Layvault /D /r" over the stand-in Xfce desktop (see
# standin_xfdesktop.cpp) on Xvfb with openbox and a session bus of its own.
# Two scenes:
#   left      the saved layout puts plan.txt where an icon that can't move
#             stands, Ordner A where plan.txt stands and Brief and Notiz into
#             one cell, so the box names all three reasons;
#   exchange  Ordner A and plan.txt saved into the cell Übersicht stands in,
#             Übersicht into plan.txt's: plan.txt and Übersicht change places
#             and the box names Ordner A only.
# They go to <artifacts>/restore-<scene>-<Deutsch|English>.png.
#   VLT_BUILD      build folder (default build)
#   VLT_ARTIFACTS  where the screenshots go (default <build>/artifacts/layvault)
set -euo pipefail
SELF=$(realpath "$0")
cd "$(dirname "$SELF")/../../.."
BUILD="${VLT_BUILD:-build}"
OUT="${VLT_ARTIFACTS:-$BUILD/artifacts/layvault}"
TOOL="$BUILD/dist/Tools/Layvault"
STANDIN="$BUILD/tests/tools/iconlayout_xfce/layvault_standin_desktop"
[ -x "$TOOL" ] && [ -x "$STANDIN" ] || { echo "build Layvault and layvault_standin_desktop first" >&2; exit 1; }
source scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo openbox xdotool xprop import dbus-run-session gdbus

# The rest runs on a session bus of its own.
if [ "${RESTORE_LEFT_INNER:-}" != 1 ]; then
  export RESTORE_LEFT_INNER=1
  exec dbus-run-session -- "$SELF" "$@"
fi

mkdir -p "$OUT"
xvfb_session
export HOME=$work/home XDG_CURRENT_DESKTOP=XFCE LAYVAULT_DESKTOP=xfce QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/run
unset XDG_DESKTOP_DIR
mkdir -p "$HOME/Desktop/Ordner A" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
for f in plan.txt 'x]y.txt' Brief Notiz Übersicht; do echo x >"$HOME/Desktop/$f"; done

"$STANDIN" xfconf >/dev/null 2>&1 &
xvfb_track $!
echo desktop >"$work/plan"
"$STANDIN" desktop "$work/plan" >/dev/null 2>&1 &
for _ in $(seq 100); do
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.xfce.xfdesktop 2>/dev/null | grep -q true && break
  sleep 0.1
done
# The desktops the restores start again are ended with the display.
end_desktops() {
  local pid
  [ -f "$work/plan.starts" ] && while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$work/plan.starts"
  xvfb_session_end
}
trap end_desktops EXIT

# The icon file of the work area's size, as the desktop names it.
size=$(xprop -root _NET_WORKAREA | awk -F'[=,]' 'NF >= 5 { printf "%dx%d", $4 - 16, $5 - 16 }')
[ -n "$size" ] || size=$(xdpyinfo | awk '/dimensions:/ { print $2 }')

# Writes the icon file: "name row col" per argument.
icons() {
  local rc=$XDG_CONFIG_HOME/xfce4/desktop/icons.screen0-$size.rc icon
  mkdir -p "$(dirname "$rc")"
  printf '[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n\n' >"$rc"
  for icon in "$@"; do
    local name=${icon% * *}
    local cell=${icon#"$name" }
    printf '[%s/%s]\nrow=%s\ncol=%s\n\n' "$HOME/Desktop" "$name" "${cell% *}" "${cell#* }" >>"$rc"
  done
}

# Saves the icons of the first list (one argument each, "--" after it),
# lays them out as the rest says, restores with the box shown and takes it.
scene() {
  local name=$1 saved=()
  shift
  while [ "$1" != -- ]; do saved+=("$1"); shift; done
  shift
  export XDG_CONFIG_HOME=$work/config-$name-$language
  mkdir -p "$XDG_CONFIG_HOME"
  printf 'Layvault Version 7.2.3\r\n[Opt]Language %d\r\n[Opt]QueryRestore 0\r\n[Opt]DirectUndo 0\r\n' $lang >"$work/options.lyv"
  icons "${saved[@]}"
  "$TOOL" /s
  "$TOOL" /I "$work/options.lyv" 2>/dev/null
  icons "$@"
  "$TOOL" /D /r &
  pid=$!
  [ -n "$(window_named "$caption")" ] || { echo "no box \"$caption\"" >&2; exit 1; }
  sleep 1
  import -window root "$OUT/restore-$name-$language.png"
  xdotool key Return
  wait "$pid" || true
}

for language in Deutsch English; do
  case $language in
    Deutsch) lang=0 caption="Layvault - Fehler" ;;
    English) lang=1 caption="Layvault - Error" ;;
  esac
  scene left "Ordner A 0 5" "plan.txt 0 3" "x]y.txt 2 0" "Brief 3 1" "Notiz 3 1" -- \
    "Ordner A 2 4" "plan.txt 0 5" "x]y.txt 0 3" "Brief 4 0" "Notiz 4 1"
  scene exchange "Ordner A 0 3" "plan.txt 0 3" "Übersicht 0 5" -- \
    "Ordner A 2 4" "plan.txt 0 5" "Übersicht 0 3"
done
ls "$OUT"/restore-*.png
