#!/usr/bin/env bash
# Integration test of Layvault's Xfce desktop: a real xfdesktop under Xvfb
# with openbox, its own session bus and a private HOME. Icons are dragged
# with the mouse and put back by Layvault, many times in a row: /r, the undo
# after "keep this layout?" -> No, /I of an exchange file in switch mode (also
# one that names icons by their full paths, the older form). After
# every restore the desktop must own its bus name, show the restored icons
# on the screen, and its icon style must never have been written. Then a
# second user (another HOME) restores the same icons from the first one's
# exchange file.
#
#   xfdesktop_session.sh <artifacts dir> <Layvault> <tests' build of Layvault> <driver>
#
# Fails (never skips) when a program it needs is missing.
set -uo pipefail

ARTIFACTS=$1 LV=$2 LVT=$3 DRIVER=$4
HERE=$(cd "$(dirname "$0")" && pwd)
SCRIPTS=$(cd "$HERE/../../../scripts" && pwd)

fail() {
  echo "FAIL: $*" >&2
  [ -n "${WORK:-}" ] && [ -f "$WORK/xfdesktop.log" ] && tail -20 "$WORK/xfdesktop.log" >&2
  exit 1
}

for tool in Xvfb xdpyinfo xfdesktop xfconf-query dbus-run-session dbus-monitor gdbus openbox xdotool import compare; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

# The part that runs inside the private session bus.
if [ "${XFDESKTOP_SESSION_INNER:-}" != 1 ]; then
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/layvault-xfce.XXXXXX")
  trap 'rm -rf "$WORK"' EXIT
  mkdir -p "$ARTIFACTS"
  export XFDESKTOP_SESSION_INNER=1 WORK ARTIFACTS
  # Services the bus starts inherit its output: it goes to a file, so that
  # nothing left behind keeps the test's output open.
  dbus-run-session -- "$0" "$@" >"$WORK/session.log" 2>&1
  status=$?
  grep -v '^dbus-daemon' "$WORK/session.log"
  exit $status
fi

# One user's session: HOME with three files and a folder on its Desktop.
use_home() {
  export HOME=$WORK/$1
  export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
  DESK=$HOME/Desktop
  CONF=$XDG_CONFIG_HOME/xfce4/desktop
  RC=$CONF/icons.screen0-1264x784.rc
  mkdir -p "$DESK/Ordner"
  for f in "Brief an Anna.txt" "Grüße [2026]=neu.txt" "plan.txt"; do echo x > "$DESK/$f"; done
}
export XDG_RUNTIME_DIR=$WORK/run XDG_CURRENT_DESKTOP=XFCE LAYVAULT_DESKTOP=auto QT_QPA_PLATFORM=xcb
# Layvault takes its language from the locale: English, whose reasons are
# checked below, on any machine.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LC_NUMERIC
# No accessibility bus: it would outlive the session.
export NO_AT_BRIDGE=1
unset SESSION_MANAGER
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
use_home userA

# shellcheck source=../../../scripts/xvfb-program.sh
. "$SCRIPTS/xvfb-program.sh"
xvfb_start_wm 1280x800x24 || fail "no display"
# The desktop: the one this script starts, or the one Layvault restarted.
desk_pid() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID org.xfce.xfdesktop 2>/dev/null | tr -dc '0-9'
}
cleanup() {
  local pid; pid=$(desk_pid)
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${MONITOR:-}" ] && kill "$MONITOR" 2>/dev/null
  xvfb_stop
  wait 2>/dev/null
}
trap cleanup EXIT
xfdesktop --disable-wm-check >>"$WORK/xfdesktop.log" 2>&1 &

# Every write of the settings from here on is written down, whether or not it
# changes a value (the settings daemon tells its own watchers only of
# changes): the method calls on the bus, into the file $1.
watch_settings() {
  STYLE_LOG=$1
  dbus-monitor --session "type='method_call',interface='org.xfce.Xfconf',member='SetProperty'" \
    "type='method_call',interface='org.xfce.Xfconf',member='ResetProperty'" >"$STYLE_LOG" 2>&1 &
  MONITOR=$!
  # Watching once it has given up its own name to become a monitor.
  for _ in $(seq 100); do grep -q 'member=NameLost' "$STYLE_LOG" 2>/dev/null && return 0; sleep 0.05; done
  fail "dbus-monitor did not start watching"
}
# The writes seen that set or reset the icon style (a reset of a folder
# above it included), one per line.
style_writes() {
  awk '
    /^method call/ { member = ""; n = 0
                     if ($0 ~ /member=SetProperty$/) member = "set"; if ($0 ~ /member=ResetProperty$/) member = "reset"; next }
    member != "" && /^ +string "/ {
      v = $0; sub(/^ +string "/, "", v); sub(/"$/, "", v); n++
      if (n == 1) channel = v
      if (n == 2 && channel == "xfce4-desktop" && (v == "/desktop-icons/style" ||
          (member == "reset" && (v == "/" || index("/desktop-icons/style", v "/") == 1))))
        print member, v
    }' "$STYLE_LOG"
}
watch_settings "$WORK/style.log"

# row and col of one group of the icon file, as "row col".
cell() {
  awk -v g="[$1]" '
    $0 == g { inside = 1; next }
    /^\[/ { inside = 0 }
    inside && /^row=/ { r = substr($0, 5) }
    inside && /^col=/ { c = substr($0, 5) }
    END { if (r != "" && c != "") print r, c }' "$RC" 2>/dev/null
}
# The cells of the icons of the current user's Desktop.
cells() { local i; for i in "Brief an Anna.txt" Ordner plan.txt; do printf '%s|' "$(cell "$DESK/$i")"; done; }

wait_icon_file() {
  for _ in $(seq 200); do
    [ -n "$(cell "$DESK/plan.txt")" ] && [ -n "$(cell "$DESK/Ordner")" ] && [ -n "$(cell "$DESK/Brief an Anna.txt")" ] && return 0
    sleep 0.1
  done
  fail "xfdesktop wrote no icon file at $RC"
}

# drag <icon> <x> [nowait]: the icon, which stands in column 0 (a cell is
# 110 pixels high), to x on its row; waits until the desktop has written the
# move, unless told not to.
drag() {
  local row col before
  read -r row col <<<"$(cell "$1")"
  [ "$col" = 0 ] || fail "$1 is not in the first column before the drag ($row $col)"
  before=$(cell "$1")
  local y=$((47 + 110 * row))
  xdotool mousemove 70 $y mousedown 1 sleep 0.3 mousemove 200 $((y + 10)) sleep 0.3 \
    mousemove "$2" $((y + 20)) sleep 0.3 mouseup 1
  [ "${3:-}" = nowait ] && return 0
  for _ in $(seq 50); do [ "$(cell "$1")" != "$before" ] && return 0; sleep 0.1; done
  fail "the drag did not move $1"
}
# drag_cell <icon> <row> <col>: the icon from its cell into that one (cells
# are about 103 pixels wide and 110 high); waits until the desktop has
# written it there. A drag the desktop missed on a busy machine is tried
# again (one it took late finds the icon there).
drag_cell() {
  local row col
  for _ in 1 2 3; do
    read -r row col <<<"$(cell "$1")"
    [ "$row $col" = "$2 $3" ] && return 0
    local x=$((70 + 1032 * col / 10)) y=$((47 + 110 * row))
    xdotool mousemove 1275 795 click 1 sleep 0.3 mousemove "$x" "$y" mousedown 1 sleep 0.3 \
      mousemove $((x + 30)) $((y + 10)) sleep 0.3 mousemove $((70 + 1032 * $3 / 10)) $((47 + 110 * $2)) sleep 0.3 mouseup 1
    for _ in $(seq 80); do [ "$(cell "$1")" = "$2 $3" ] && return 0; sleep 0.1; done
  done
  fail "the drag did not move $1 to $2 $3 (it is at $(cell "$1"))"
}
# The cells the icon file gives to more than one icon.
shared_cells() {
  awk '/^\[/ { r = "" } /^row=/ { r = substr($0, 5) } /^col=/ && r != "" { c = substr($0, 5); if (seen[r " " c]++) print r, c }' "$RC"
}
# A click on the empty corner first: a dragged icon stays selected until then.
shot() { xdotool mousemove 1275 795 click 1; sleep 0.5; import -window root "$ARTIFACTS/$1.png"; }
# expect_screen <reference> <name>: the screen shows what the reference shot
# showed (icons drawn a moment late are waited for).
expect_screen() {
  local difference
  for _ in $(seq 8); do
    shot "$2"
    difference=$(compare -metric AE -fuzz 5% "$ARTIFACTS/$1.png" "$ARTIFACTS/$2.png" null: 2>&1)
    [ "${difference%% *}" -lt 500 ] 2>/dev/null && return 0
    sleep 0.3
  done
  fail "$2: the screen differs from $1 ($difference pixels)"
}
# The desktop owns its bus name and its style was never written.
expect_desktop() {
  [ -n "$(desk_pid)" ] || fail "$1: the desktop does not own org.xfce.xfdesktop"
  kill -0 "$MONITOR" 2>/dev/null || fail "$1: the settings watcher is gone"
  [ -z "$(style_writes)" ] || fail "$1: the icon style was written: $(style_writes | tr '\n' ' ')"
  return 0
}

RESTORES=0
# restored <label> <expected cells> <reference shot>
restored() {
  RESTORES=$((RESTORES + 1))
  expect_desktop "$1"
  [ "$(cells)" = "$2" ] || fail "$1: icons at $(cells), not at $2"
  expect_screen "$3" "restore-$RESTORES"
  echo "restore $RESTORES ($1): ok"
}

wait_icon_file
sleep 1.5
shot xfdesktop-before
cp "$RC" "$ARTIFACTS/xfdesktop-before.rc"

# A save right after a move (before the desktop has written it) stores the
# new position: the restores below put plan.txt back there.
before=$(cell "$DESK/plan.txt")
drag "$DESK/plan.txt" 600 nowait
"$LV" /s || fail "save ended with exit code $?"
[ "$(cell "$DESK/plan.txt")" != "$before" ] || fail "the desktop did not write the move"
SAVED=$(cells)
echo "saved: $SAVED"
grep -q '1280x800' "$XDG_CONFIG_HOME/KWendrin/Layvault.ini" || fail "the save left no layout for 1280x800"
sleep 1
shot xfdesktop-saved
"$DRIVER" differs || fail "the desktop differs from the layout just saved (an icon it can't keep counted?)"

# /r after one or two icons were dragged away.
MOVABLE=("$DESK/Brief an Anna.txt" "$DESK/Ordner")
for round in 1 2 3 4 5 6 7; do
  drag "${MOVABLE[$((round % 2))]}" $((500 + 40 * round))
  [ $((round % 3)) = 0 ] && drag "${MOVABLE[$(((round + 1) % 2))]}" 900
  pid=$(desk_pid)
  "$LV" /r || fail "restore $round ended with exit code $?"
  [ "$(desk_pid)" != "$pid" ] || fail "restore $round: the desktop was not restarted"
  restored "/r round $round" "$SAVED" xfdesktop-saved
done

# A restore where nothing moved leaves the desktop alone.
pid=$(desk_pid)
"$LV" /r || fail "a restore without moves ended with exit code $?"
[ "$(desk_pid)" = "$pid" ] || fail "a restore without moves restarted the desktop"
expect_desktop "restore without moves"

# The undo: restore, "keep this layout?" -> No, back to the moved icons; then
# /r once more.
for round in 1 2 3; do
  drag "${MOVABLE[$((round % 2))]}" $((560 + 60 * round))
  MOVED=$(cells)
  shot "undo-moved-$round"
  LAYVAULT_TRACE=$WORK/trace LAYVAULT_ANSWERS=6,7 "$LVT" /D /r || fail "restore with undo ended with exit code $?"
  RESTORES=$((RESTORES + 1))
  restored "undo round $round" "$MOVED" "undo-moved-$round"
  "$LV" /r || fail "restore after the undo ended with exit code $?"
  restored "/r after undo $round" "$SAVED" xfdesktop-saved
done
grep -c '^box Layvault - Restore Layout' "$WORK/trace" | grep -qx 6 || fail "the undo rounds did not ask: $(cat "$WORK/trace")"

# /I of an exchange file in switch mode puts its layout on the desktop.
"$DRIVER" export "$WORK/layouts.lyv" || fail "the export failed"
grep -q "plan.txt" "$WORK/layouts.lyv" || fail "the exchange file names no icon: $(cat "$WORK/layouts.lyv")"
grep -q "$HOME" "$WORK/layouts.lyv" && fail "the exchange file holds this user's paths: $(cat "$WORK/layouts.lyv")"
for round in 1 2 3; do
  drag "${MOVABLE[$((round % 2))]}" $((520 + 50 * round))
  "$LV" /I "$WORK/layouts.lyv" 2>"$WORK/import.err" || fail "import ended with exit code $?"
  grep -q 'Data successfully imported' "$WORK/import.err" || fail "import: $(cat "$WORK/import.err")"
  restored "/I round $round" "$SAVED" xfdesktop-saved
done

# An exchange file of the older form (this user's full Desktop paths)
# imported over the stored layout: the icon it names goes to its cell, the
# others keep theirs, and the store keeps one value per icon under today's
# name. The file of today's names then brings the saved layout back.
printf 'Layvault Version 7.2.3\r\n[1280x800]%d %s\r\n' $((8 + (4 << 16))) "$DESK/plan.txt" >"$WORK/older.lyv"
"$LV" /I "$WORK/older.lyv" 2>"$WORK/import.err" || fail "the older form's import ended with exit code $?"
grep -q 'Data successfully imported' "$WORK/import.err" || fail "older form's import: $(cat "$WORK/import.err")"
RESTORES=$((RESTORES + 1))
expect_desktop "/I of the older form"
OLDER=$(awk -F'|' '{ print $1 "|" $2 "|4 8|" }' <<<"$SAVED")
[ "$(cells)" = "$OLDER" ] || fail "/I of the older form: icons at $(cells), not at $OLDER"
shot "restore-$RESTORES"
"$DRIVER" export "$WORK/after-older.lyv" || fail "the export after the older form's import failed"
[ "$(grep -c 'plan.txt' "$WORK/after-older.lyv")" = 1 ] || fail "not one value for plan.txt: $(cat "$WORK/after-older.lyv")"
grep -q "$HOME" "$WORK/after-older.lyv" && fail "the store keeps this user's paths: $(cat "$WORK/after-older.lyv")"
echo "restore $RESTORES (/I of the older form): ok"
"$LV" /I "$WORK/layouts.lyv" 2>"$WORK/import.err" || fail "import ended with exit code $?"
restored "/I after the older form" "$SAVED" xfdesktop-saved

# A size the desktop has no file for yet: it shows the icons of its latest
# file; the restore reads that and writes the size's own file.
drag "${MOVABLE[0]}" 700
cp "$RC" "$CONF/latest.tmp" && mv -f "$CONF/latest.tmp" "$CONF/icons.screen.latest.rc" && rm -f "$RC" \
  || fail "cannot stand in for a new size"
"$LV" /r || fail "restore without the size's file ended with exit code $?"
[ -f "$RC" ] || fail "the restore wrote no file for the size"
restored "size without its file" "$SAVED" xfdesktop-saved
cp "$ARTIFACTS/restore-$RESTORES.png" "$ARTIFACTS/xfdesktop-restored.png"

# A chain of moves no restore can make: Ordner dragged away, plan.txt into
# Ordner's cell and the icon whose name the icon file can't hold into
# plan.txt's. plan.txt stays, since its cell is held, and so does Ordner,
# whose cell plan.txt holds: the screen shows what it showed before, and the
# restore names both and ends with exit code 2.
UNMOVABLE="$DESK/Grüße [2026]=neu.txt"
read -r unmovable_row unmovable_col <<<"$(cell "$UNMOVABLE")"
read -r ordner_row ordner_col <<<"$(cell "$DESK/Ordner")"
read -r plan_row plan_col <<<"$(cell "$DESK/plan.txt")"
drag_cell "$DESK/Ordner" 6 10
drag_cell "$DESK/plan.txt" "$ordner_row" "$ordner_col"
drag_cell "$UNMOVABLE" "$plan_row" "$plan_col"
CHAIN=$(cells)
shot chain-moved
"$LV" /r 2>"$WORK/chain.err"
code=$?
cat "$WORK/chain.err"
[ $code = 2 ] || fail "a restore that left icons where they were ended with exit code $code, not 2"
restored "a chain left in place" "$CHAIN" chain-moved
[ "$(cell "$UNMOVABLE")" = "$plan_row $plan_col" ] || fail "the icon no restore moves is at $(cell "$UNMOVABLE")"
[ -z "$(shared_cells)" ] || fail "the icon file gives one cell to two icons: $(shared_cells | tr '\n' ' ')"
[ "$(wc -l <"$WORK/chain.err")" = 1 ] || fail "expected one line on standard error"
grep -q 'an icon the restore cannot move stands where plan.txt belongs' "$WORK/chain.err" \
  && grep -q 'plan.txt, which stays where it is, stands where Ordner belongs' "$WORK/chain.err" \
  || fail "the restore did not name both icons it left"
# With that icon back in its cell, the restore brings the saved layout back.
drag_cell "$UNMOVABLE" "$unmovable_row" "$unmovable_col"
"$LV" /r || fail "the restore after the chain ended with exit code $?"
restored "after the chain" "$SAVED" xfdesktop-saved

[ "$RESTORES" -ge 19 ] || fail "only $RESTORES restores"

# A cell the desktop can't show: it puts the icon elsewhere, and the restore
# must say so instead of reporting success.
printf '{"plan.txt": 500}\n' > "$WORK/offgrid.json"
"$DRIVER" restore "$WORK/offgrid.json" 2>"$WORK/offgrid.err"
code=$?
cat "$WORK/offgrid.err"
[ $code = 2 ] || fail "a restore the desktop did not keep ended with exit code $code, not 2"
[ "$(wc -l <"$WORK/offgrid.err")" = 1 ] || fail "expected one line on standard error"
expect_desktop "after a refused restore"

# Another user with the same files: the first user's exchange file restores
# the same icons for them.
gdbus call --session --dest org.xfce.xfdesktop --object-path /org/xfce/xfdesktop \
  --method org.gtk.Actions.Activate quit '[]' '{}' >/dev/null
for _ in $(seq 50); do [ -z "$(desk_pid)" ] && break; sleep 0.1; done
# The watcher sees a write of the style, also one that leaves its value as it
# was (what a restore must never do); tried while no desktop runs, which the
# write could disturb.
for _ in 1 2; do
  gdbus call --session --dest org.xfce.Xfconf --object-path /org/xfce/Xfconf \
    --method org.xfce.Xfconf.SetProperty xfce4-desktop /desktop-icons/style '<2>' >/dev/null || fail "cannot write the style"
done
for _ in $(seq 30); do [ "$(style_writes | wc -l)" = 2 ] && break; sleep 0.1; done
[ "$(style_writes | wc -l)" = 2 ] || fail "the watcher saw $(style_writes | wc -l) of two writes of the style"
kill "$MONITOR"
# No restore moves the icon whose name the icon file can't hold safely ("]"
# in it). The second user's desktop starts it in the first user's cell, as
# two users' desktops with the same files lay it out when they read their
# folders alike; which icon a new desktop places first is otherwise up to
# how fast it reads the folder.
unmovable=$(cell "$DESK/Grüße [2026]=neu.txt")
[ -n "$unmovable" ] || fail "the first user's desktop has no cell for the icon no restore moves"
watch_settings "$WORK/style-userB.log"
use_home userB
mkdir -p "$CONF"
printf '[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n\n[%s]\nrow=%s\ncol=%s\n' \
  "$DESK/Grüße [2026]=neu.txt" "${unmovable% *}" "${unmovable#* }" >"$RC"
xfdesktop --disable-wm-check >>"$WORK/xfdesktop.log" 2>&1 &
wait_icon_file
sleep 1.5
[ "$(cells)" != "$SAVED" ] || fail "the second user's desktop starts with the first one's layout"
"$LV" /I "$WORK/layouts.lyv" 2>"$WORK/import.err" || fail "the second user's import ended with exit code $?"
restored "second user" "$SAVED" xfdesktop-saved
[ "$RESTORES" -ge 20 ] || fail "only $RESTORES restores"

echo "PASS: $RESTORES restores on a real xfdesktop, the last one for a second user"
