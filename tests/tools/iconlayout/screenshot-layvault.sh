#!/usr/bin/env bash
# Screenshots of Layvault under Xvfb with openbox, in German and English:
# the save question and the saved notice of "Layvault /D /s" over a fake
# desktop, the notice of "/D /r" that a restore can't be undone when its undo
# copy could not be written, the error box of an import whose line is too long, the export and import file dialogs (shown by layvault_demo), the
# message after an import that moves a stored icon, the small options dialog of /O, and the tray program in a panel's tray (trayer):
# its splash, its menu with the backup submenu open, the full options dialog
# and the About window.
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
source scripts/xvfb-program.sh
need_tools Xvfb xdpyinfo openbox xdotool import trayer
mkdir -p "$OUT"
xvfb_session
trayer --edge bottom --align right --widthtype request --height 28 --SetDockType true --transparent false \
  --tint 0x404040 >/dev/null 2>&1 &
xvfb_track $!
sleep 1

# Clicks the tray icon with a button (the first icon of the panel).
click_tray_icon() {
  local geometry x y
  geometry=$(xwininfo -name panel 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  read -r x y <<<"$geometry"
  xdotool mousemove $((x + 14)) $((y + 14)) click "$1"
}

# Runs the tool with the arguments after the two shot names and shoots the
# two boxes it shows in turn, each answered with Return.
shoot_two_boxes() {
  local first=$1 second=$2 pid
  shift 2
  "$TOOL" "$@" &
  pid=$!
  sleep 2
  import -window root "$OUT/$first-$lang.png"
  xdotool key Return
  sleep 1.5
  import -window root "$OUT/$second-$lang.png"
  xdotool key Return
  wait "$pid" || true
}

# The store file made read-only (on) or writable again (off): by its
# permissions, or for root (whom they don't stop) as an immutable file.
store_read_only() {
  if [ "$(id -u)" = 0 ]; then
    chattr "$([ "$2" = on ] && echo +i || echo -i)" "$1"
  elif [ "$2" = on ]; then
    chmod 444 "$1"; chmod 555 "$(dirname "$1")"
  else
    chmod 755 "$(dirname "$1")"; chmod 644 "$1"
  fi
}

cat >"$work/desktop.json" <<'JSON'
{"icons":[{"name":"/home/u/Desktop/Übersicht.txt","text":"Übersicht.txt","x":10,"y":20},
          {"name":"trash:///","text":"Papierkorb","x":10,"y":120}]}
JSON

for lang in de en; do
  case $lang in
    de) locale=de_DE.UTF-8 about_key=i about_button=alt+i ;;
    en) locale=en_US.UTF-8 about_key=a about_button=alt+b ;;
  esac
  export LANG=$locale LC_ALL=$locale XDG_CONFIG_HOME="$work/config-$lang" QT_QPA_PLATFORM=xcb
  export LAYVAULT_DESKTOP=fake LAYVAULT_FAKE_DESKTOP_FILE="$work/desktop.json"
  mkdir -p "$XDG_CONFIG_HOME"

  shoot_two_boxes layvault-save-question layvault-saved /D /s

  # The import error box (code 9: a line over 16,384 characters): its title
  # must show whole.
  { printf 'Layvault Version 1.0\r\n[1280x1024]1 '; head -c 17000 /dev/zero | tr '\0' a; printf '\r\n'; } >"$work/long.lyv"
  "$TOOL" /D /I "$work/long.lyv" 2>/dev/null &
  pid=$!
  sleep 2
  import -window root "$OUT/layvault-import-error-$lang.png"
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

  # The small options dialog of /O.
  "$TOOL" /O &
  pid=$!
  sleep 2
  import -window root "$OUT/layvault-options-small-$lang.png"
  # Its About button: the window over the dialog, closed by a click on it.
  xdotool key $about_button
  sleep 1
  import -window root "$OUT/layvault-options-about-$lang.png"
  xdotool mousemove 640 590 click 1
  sleep 0.5
  xdotool key Escape
  wait "$pid" || true

  # Two saves with the desktop moved between them give backups to offer.
  "$TOOL" /s
  sed -i 's/"x":10,"y":120/"x":110,"y":120/' "$work/desktop.json"
  sleep 1.1
  "$TOOL" /s
  sed -i 's/"x":110,"y":120/"x":210,"y":120/' "$work/desktop.json"
  sleep 1.1
  "$TOOL" /s

  # The tray program: its splash, then its menu.
  "$TOOL" &
  pid=$!
  sleep 0.7
  import -window root "$OUT/layvault-splash-$lang.png"
  sleep 2
  click_tray_icon 3
  sleep 1
  xdotool key b
  sleep 1
  import -window root "$OUT/layvault-tray-menu-$lang.png"
  xdotool key Escape Escape
  sleep 0.5
  click_tray_icon 3
  sleep 1
  xdotool key o
  sleep 1.5
  import -window root "$OUT/layvault-options-$lang.png"
  xdotool key Escape
  sleep 0.5
  click_tray_icon 1
  sleep 1
  xdotool key $about_key
  sleep 1
  import -window root "$OUT/layvault-about-$lang.png"
  xdotool click 1
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sed -i 's/"x":210,"y":120/"x":10,"y":120/' "$work/desktop.json"

  # /D /r with the keep question on and a store that can't be written: the
  # store's error, then the notice that the restore can't be undone.
  export XDG_CONFIG_HOME="$work/config-undo-$lang" LAYVAULT_FAKE_DESKTOP_FILE="$work/desktop-undo.json"
  cp "$work/desktop.json" "$LAYVAULT_FAKE_DESKTOP_FILE"
  printf 'Layvault Version 7.2.3\r\n[Opt]DirectUndo 1\r\n[Opt]QueryRestore 0\r\n' >"$work/undo.lyv"
  "$TOOL" /s
  "$TOOL" /I "$work/undo.lyv"
  store="$XDG_CONFIG_HOME/KWendrin/Layvault.ini"
  store_read_only "$store" on
  trap 'store_read_only "$store" off; xvfb_session_end' EXIT
  shoot_two_boxes layvault-undo-store-error layvault-undo-impossible /D /r
  store_read_only "$store" off
  trap xvfb_session_end EXIT

  # The message of an import that moves an icon of the stored layout: it
  # offers to restore the layout now (answered No).
  export XDG_CONFIG_HOME="$work/config-import-$lang" LAYVAULT_FAKE_DESKTOP_FILE="$work/desktop-import.json"
  cp "$work/desktop.json" "$LAYVAULT_FAKE_DESKTOP_FILE"
  "$TOOL" /s
  size=$(xdpyinfo | awk '/dimensions:/ { d = $2 } END { print d }')
  printf 'Layvault Version 7.2.3\r\n[%s]%d trash:///\r\n' "$size" $((210 + (120 << 16))) >"$work/moved.lyv"
  (cd "$work" && "$OLDPWD/$DEMO" import) &
  pid=$!
  sleep 3
  xdotool type --delay 20 "$work/moved.lyv"
  xdotool key Return
  sleep 1.5
  import -window root "$OUT/layvault-imported-$lang.png"
  xdotool key Escape
  wait "$pid" 2>/dev/null || true
done
ls "$OUT"/layvault-*.png
