#!/usr/bin/env bash
# The one place that starts a display for the program, its tests and demos:
# Xvfb, with openbox as users have, the wait until both answer, and the
# clean-up of everything started on it. Sourced by the scripts that take
# screenshots (xvfb_session, or xvfb_start/xvfb_start_wm with the caller's
# EXIT trap calling xvfb_stop); run, it runs a command on such a display:
#
#   bash scripts/xvfb-program.sh [--plain] [--screen WxHxDEPTH] <program> [arguments]
#
# (--plain: no window manager), with QT_QPA_PLATFORM=xcb.

# Copies the program folder DIST into DEST without the build's own files.
copy_program_folder() {
  local entry
  for entry in vorlanta Data language Pictures Controls controls.json Templates Sounds Tools Backup Translations; do
    [ -e "$1/$entry" ] && cp -r "$1/$entry" "$2/"
  done
  return 0
}

# Starts Xvfb on a free display, waits until it answers and exports DISPLAY.
# The server picks the display itself (-displayfd): it takes the first
# number whose socket it can bind, which no other server can have bound at
# the same moment, and writes the number once it accepts connections; a
# choice made here by looking for lock files would race with another script
# doing the same (two test runs at once).
# $1: the screen as WxHxDEPTH (else XVFB_SCREEN, else 1280x1024x24).
xvfb_start() {
  local screen=${1:-${XVFB_SCREEN:-1280x1024x24}} number="" chosen
  chosen=$(mktemp "${TMPDIR:-/tmp}/xvfb-display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$chosen" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 300); do
    number=$(tr -dc '0-9' <"$chosen")
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$chosen"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

# xvfb_start with a window manager (openbox) on the display, as users have;
# returns once openbox has taken the screen (5 s at most).
xvfb_start_wm() {
  xvfb_start "$@" || return 1
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  if command -v xprop >/dev/null; then
    for _ in $(seq 1 50); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  else
    sleep 1
  fi
}

# A compositor on the display (translucent windows show as on a desktop).
xvfb_start_compositor() {
  xcompmgr >/dev/null 2>&1 &
  xvfb_track $!
  sleep 0.3
}

# A process started on the display, ended by xvfb_stop.
xvfb_track() {
  xvfb_tracked="${xvfb_tracked:-} $1"
}

# Ends the tracked processes, the window manager and Xvfb, and waits for the
# last two, so that the display is free again.
xvfb_stop() {
  local pid
  for pid in ${xvfb_tracked:-} ${wm_pid:-} ${xvfb_pid:-}; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in ${wm_pid:-} ${xvfb_pid:-}; do
    wait "$pid" 2>/dev/null || true
  done
  xvfb_tracked="" wm_pid="" xvfb_pid=""
}

# The display for a whole script: Xvfb with openbox ("plain" as $1: without),
# on the screen $2 (default as xvfb_start), and a work folder in $work; when
# the script ends, all is stopped and the work folder removed.
xvfb_session() {
  work=$(mktemp -d)
  trap xvfb_session_end EXIT
  if [ "${1:-}" = plain ]; then xvfb_start "${2:-}"; else xvfb_start_wm "${2:-}"; fi
}

xvfb_session_end() {
  xvfb_stop
  [ -n "${work:-}" ] && rm -rf "$work"
  return 0
}

# Stops the script when a program it needs is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
  done
}

# DEST made afresh as a copy of the program folder DIST.
fresh_program_folder() {
  rm -rf "$2"
  mkdir -p "$2"
  copy_program_folder "$1" "$2"
}

# Prints the id of the program's main window once it shows (10 s at most);
# nothing when it does not.
wait_main_window() {
  local window=""
  for _ in $(seq 1 100); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"vorlanta [0-9]+\.[0-9]+"/ {print $1; exit}')
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}

# The id of the first window whose whole name is the text (any case), within 30 s.
window_named() {
  local window=""
  for _ in $(seq 1 300); do
    window=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\"" 'index(tolower($0), tolower(t)) {print $1; exit}' || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}

# shoot_window <name> <picture> <pid> <log>: the picture (a PNG path) of the
# window whose name holds <name>, once it has stood a second; then the
# program <pid> is ended. Without such a window, <log> is shown and the
# script ends.
shoot_window() {
  local window
  window=$(window_named "$1")
  [ -n "$window" ] || { echo "no window \"$1\"" >&2; cat "$4" >&2; kill "$3"; exit 1; }
  sleep 1
  import -window "$window" "$2"
  echo "screenshot: $2"
  kill "$3" 2>/dev/null || true
  wait "$3" 2>/dev/null || true
}

# The top left corner of a window on the screen.
origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

# Clicks into a window at a point inside it (window, x, y).
click() {
  local ox oy
  read -r ox oy < <(origin "$1")
  xdotool mousemove $((ox + $2)) $((oy + $3)) click 1
  sleep 0.4
}

# Run rather than sourced: the command on a display of its own.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  mode="" screen=""
  while [ $# -gt 0 ]; do
    case $1 in
      --plain) mode=plain; shift ;;
      --screen) screen=$2; shift 2 ;;
      *) break ;;
    esac
  done
  [ $# -gt 0 ] || { echo "usage: xvfb-program.sh [--plain] [--screen WxHxDEPTH] <program> [arguments]" >&2; exit 2; }
  need_tools Xvfb xdpyinfo
  [ "$mode" = plain ] || need_tools openbox
  xvfb_session "$mode" "$screen"
  # Stopped, the script stops the command first and then the display (the
  # EXIT trap): a command left without its display would go on.
  command_pid=""
  trap '[ -n "$command_pid" ] && kill -TERM "$command_pid" 2>/dev/null' TERM INT HUP
  status=0
  QT_QPA_PLATFORM=xcb "$@" &
  command_pid=$!
  wait "$command_pid" || status=$?
  # A trapped signal ends the first wait early: wait for the command itself.
  while kill -0 "$command_pid" 2>/dev/null; do
    wait "$command_pid" || status=$?
  done
  exit $status
fi
