#!/usr/bin/env bash
# Screenshots of Layvault under Xvfb with openbox, in German and English:
# the save question and the saved notice of "Layvault /D /s" over a fake
# desktop, and the export and import file dialogs (shown by layvault_demo).
# They go to <artifacts>/layvault-<screen>-<de|en>.png.
#   VLT_BUILD      build folder (default build)
#   VLT_ARTIFACTS  where the screenshots go (default <build>/artifacts)
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD="${VLT_BUILD:-build}"
OUT="${VLT_ARTIFACTS:-$BUILD/artifacts}"
TOOL="$BUILD/dist/Tools/Layvault"
DEMO="$BUILD/tests/tools/iconlayout/layvault_demo"
[ -x "$TOOL" ] && [ -x "$DEMO" ] || { echo "build Layvault and layvault_demo first" >&2; exit 1; }
for tool in openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
source scripts/xvfb-program.sh
mkdir -p "$OUT"
work=$(mktemp -d)
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
xvfb_start
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1

cat >"$work/desktop.json" <<'JSON'
{"icons":[{"name":"/home/u/Desktop/Übersicht.txt","text":"Übersicht.txt","x":10,"y":20},
          {"name":"trash:///","text":"Papierkorb","x":10,"y":120}]}
JSON

for lang in de en; do
  case $lang in de) locale=de_DE.UTF-8 ;; en) locale=en_US.UTF-8 ;; esac
  export LANG=$locale LC_ALL=$locale XDG_CONFIG_HOME="$work/config-$lang" QT_QPA_PLATFORM=xcb
  export LAYVAULT_DESKTOP=fake LAYVAULT_FAKE_DESKTOP_FILE="$work/desktop.json"
  mkdir -p "$XDG_CONFIG_HOME"

  "$TOOL" /D /s &
  pid=$!
  sleep 2
  import -window root "$OUT/layvault-save-question-$lang.png"
  xdotool key Return
  sleep 1.5
  import -window root "$OUT/layvault-saved-$lang.png"
  xdotool key Return
  wait "$pid" || true

  for screen in export import; do
    (cd "$work" && "$OLDPWD/$DEMO" "$screen") &
    pid=$!
    sleep 3
    import -window root "$OUT/layvault-$screen-$lang.png"
    xdotool key Escape
    sleep 0.5
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
done
ls "$OUT"/layvault-*.png
