#!/usr/bin/env bash
# Integration test of Layvault's Xfce desktop: a real xfdesktop under Xvfb with
# its own session bus and a private HOME. Saves the layout, drags icons away
# with the mouse, restores, and checks the desktop's icon file and the screen.
#
#   xfdesktop_session.sh <artifacts dir> save-cmd... -- restore-cmd...
#
# The save and restore commands run with the session's environment (the
# private HOME holds what they store); a literal @STORE@ in them becomes a
# file there. XFCE_DRIVER, when set, names the driver that checks a restore
# the desktop does not keep.
# Fails (never skips) when a program it needs is missing.
set -uo pipefail

ARTIFACTS=$1; shift
SAVE=(); RESTORE=(); into=save
for a in "$@"; do
  if [ "$a" = "--" ]; then into=restore; continue; fi
  if [ $into = save ]; then SAVE+=("$a"); else RESTORE+=("$a"); fi
done

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in Xvfb xfdesktop xfconf-query dbus-run-session openbox xdotool import compare; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

# The part that runs inside the private session bus.
if [ "${XFDESKTOP_SESSION_INNER:-}" != 1 ]; then
  WORK=$(mktemp -d /tmp/layvault-xfce.XXXXXX)
  trap 'rm -rf "$WORK"' EXIT
  mkdir -p "$ARTIFACTS"
  export XFDESKTOP_SESSION_INNER=1 WORK ARTIFACTS
  # Services the bus starts inherit its output: it goes to a file, so that
  # nothing left behind keeps the test's output open.
  dbus-run-session -- "$0" "$ARTIFACTS" "${SAVE[@]}" -- "${RESTORE[@]}" >"$WORK/session.log" 2>&1
  status=$?
  grep -v '^dbus-daemon' "$WORK/session.log"
  exit $status
fi

export HOME=$WORK/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
export XDG_RUNTIME_DIR=$WORK/run XDG_CURRENT_DESKTOP=XFCE LAYVAULT_DESKTOP=auto QT_QPA_PLATFORM=xcb
# No accessibility bus: it would outlive the session.
export NO_AT_BRIDGE=1
unset SESSION_MANAGER
mkdir -p "$HOME/Desktop/Ordner" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
DESK=$HOME/Desktop
for f in "Brief an Anna.txt" "Grüße [2026]=neu.txt" "plan.txt"; do echo x > "$DESK/$f"; done
STORE=$WORK/store.json
SAVE=("${SAVE[@]//@STORE@/$STORE}")
RESTORE=("${RESTORE[@]//@STORE@/$STORE}")

# Xvfb picks a free display and tells its number.
Xvfb -displayfd 7 -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 7>"$WORK/display" &
XVFB=$!
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$WORK/display")
PIDS=($XVFB)
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT

openbox >"$WORK/openbox.log" 2>&1 & PIDS=($! "${PIDS[@]}")
xfdesktop --disable-wm-check >"$WORK/xfdesktop.log" 2>&1 & PIDS=($! "${PIDS[@]}")

RC=$XDG_CONFIG_HOME/xfce4/desktop/icons.screen0-1264x784.rc

# row and col of one group of the icon file, as "row col".
cell() {
  awk -v g="[$1]" '
    $0 == g { inside = 1; next }
    /^\[/ { inside = 0 }
    inside && /^row=/ { r = substr($0, 5) }
    inside && /^col=/ { c = substr($0, 5) }
    END { if (r != "" && c != "") print r, c }' "$RC"
}
# drag <row> <x>: the icon in column 0 of that row (a cell is 110 pixels high) to x
drag() {
  local y=$((47 + 110 * $1))
  xdotool mousemove 70 $y mousedown 1 sleep 0.3 mousemove 200 $((y + 10)) sleep 0.3 \
    mousemove "$2" $((y + 20)) sleep 0.3 mouseup 1
}
shot() { xdotool mousemove 1275 795; sleep 0.7; import -window root "$ARTIFACTS/$1.png"; }

for _ in $(seq 200); do
  [ -f "$RC" ] && [ -n "$(cell "$DESK/plan.txt")" ] && [ -n "$(cell "$DESK/Ordner")" ] \
    && [ -n "$(cell "$DESK/Brief an Anna.txt")" ] && break
  sleep 0.1
done
[ -n "$(cell "$DESK/plan.txt")" ] || { cat "$WORK/xfdesktop.log" >&2; fail "xfdesktop wrote no icon file at $RC"; }
sleep 1.5
cp "$RC" "$ARTIFACTS/xfdesktop-before.rc"
shot xfdesktop-before

MOVED=("$DESK/Brief an Anna.txt" "$DESK/Ordner")
declare -A BEFORE
for icon in "${MOVED[@]}" "$DESK/plan.txt"; do BEFORE[$icon]=$(cell "$icon"); done
echo "before: ${BEFORE[*]@K}"

"${SAVE[@]}" || fail "save ended with exit code $?"
if [ -z "${XFCE_DRIVER:-}" ] || [[ "${SAVE[0]}" != "$XFCE_DRIVER" ]]; then
  # Layvault keeps the layout in its store, under the 1280x800 resolution.
  grep -q '1280x800' "$XDG_CONFIG_HOME/KWendrin/Layvault.ini" 2>/dev/null \
    || fail "the save left no layout for 1280x800 in $XDG_CONFIG_HOME/KWendrin/Layvault.ini"
fi

# Drag the icons with the mouse: from their cell in column 0 to the right.
target_x=600
for icon in "${MOVED[@]}"; do
  read -r row col <<<"${BEFORE[$icon]}"
  [ "$col" = 0 ] || fail "$icon is not in the first column before the drag"
  drag "$row" $target_x
  target_x=$((target_x + 220))
  sleep 0.5
done
for _ in $(seq 50); do
  [ "$(cell "${MOVED[0]}")" != "${BEFORE[${MOVED[0]}]}" ] && [ "$(cell "${MOVED[1]}")" != "${BEFORE[${MOVED[1]}]}" ] && break
  sleep 0.1
done
sleep 1.5
cp "$RC" "$ARTIFACTS/xfdesktop-moved.rc"
shot xfdesktop-moved
for icon in "${MOVED[@]}"; do
  [ "$(cell "$icon")" != "${BEFORE[$icon]}" ] || fail "the drag did not move $icon"
done
echo "moved: $(cell "${MOVED[0]}") / $(cell "${MOVED[1]}")"
# The move shows on screen.
diff_moved=$(compare -metric AE -fuzz 5% "$ARTIFACTS/xfdesktop-before.png" "$ARTIFACTS/xfdesktop-moved.png" null: 2>&1)
[ "${diff_moved%% *}" -gt 2000 ] 2>/dev/null || fail "the screen did not change after the drag ($diff_moved pixels)"

"${RESTORE[@]}" || fail "restore ended with exit code $?"
sleep 1
cp "$RC" "$ARTIFACTS/xfdesktop-restored.rc"
shot xfdesktop-restored
for icon in "${MOVED[@]}" "$DESK/plan.txt"; do
  [ "$(cell "$icon")" = "${BEFORE[$icon]}" ] || fail "$icon is at $(cell "$icon") after the restore, not at ${BEFORE[$icon]}"
done
[ -L "$XDG_CONFIG_HOME/xfce4/desktop/icons.screen.latest.rc" ] || fail "the latest link is gone"
grep -qxF '[xfdesktop-version-4.10.3+-rcfile_format]' "$RC" || fail "the version group is gone"
# The screen shows the icons where they were before the drag.
diff_restored=$(compare -metric AE -fuzz 5% "$ARTIFACTS/xfdesktop-before.png" "$ARTIFACTS/xfdesktop-restored.png" null: 2>&1)
[ "${diff_restored%% *}" -lt 500 ] 2>/dev/null || fail "the restored screen differs from the first ($diff_restored pixels)"

# An icon added after the save that took a freed cell gives way to the icon
# restored there.
read -r row col <<<"${BEFORE[${MOVED[0]}]}"
drag "$row" 700
for _ in $(seq 50); do [ "$(cell "${MOVED[0]}")" != "${BEFORE[${MOVED[0]}]}" ] && break; sleep 0.1; done
NEW="$DESK/neu.txt"
echo x > "$NEW"
for _ in $(seq 100); do [ -n "$(cell "$NEW")" ] && break; sleep 0.1; done
sleep 1.5
[ "$(cell "$NEW")" = "${BEFORE[${MOVED[0]}]}" ] || fail "the new icon took $(cell "$NEW"), not the freed cell ${BEFORE[${MOVED[0]}]}"
"${RESTORE[@]}" || fail "restore with an icon in the way ended with exit code $?"
sleep 1
shot xfdesktop-restored-new-icon
[ "$(cell "${MOVED[0]}")" = "${BEFORE[${MOVED[0]}]}" ] || fail "${MOVED[0]} is at $(cell "${MOVED[0]}") after the restore"
[ -n "$(cell "$NEW")" ] && [ "$(cell "$NEW")" != "${BEFORE[${MOVED[0]}]}" ] || fail "the new icon was not given a free cell: $(cell "$NEW")"
echo "new icon moved aside to $(cell "$NEW")"

# A cell the desktop can't show: it puts the icon elsewhere, and the restore
# must say so instead of reporting success.
if [ -n "${XFCE_DRIVER:-}" ]; then
  printf '{"%s": 500}\n' "$DESK/plan.txt" > "$WORK/offgrid.json"
  "$XFCE_DRIVER" restore "$WORK/offgrid.json" 2>"$WORK/offgrid.err"
  code=$?
  cat "$WORK/offgrid.err"
  [ $code = 2 ] || fail "a restore the desktop did not keep ended with exit code $code, not 2"
  [ "$(wc -l <"$WORK/offgrid.err")" = 1 ] || fail "expected one line on standard error"
  [ "$(cell "$DESK/plan.txt")" != "0 500" ] || fail "the desktop kept an impossible cell"
fi
echo "PASS: icons dragged away and restored (screen differences: moved $diff_moved, restored $diff_restored)"
