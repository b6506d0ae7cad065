# Sourced by the scripts that run the program under Xvfb: a copy of the
# program folder, a display of its own, and the main window found on it.
# The caller's EXIT trap calls xvfb_stop.

# Copies the program folder DIST into DEST without the build's own files.
copy_program_folder() {
  local entry
  for entry in vorlanta Data language Pictures Controls controls.json Templates Sounds Tools Backup; do
    [ -e "$1/$entry" ] && cp -r "$1/$entry" "$2/"
  done
  return 0
}

# Starts Xvfb on a free display (screen XVFB_SCREEN, 1280x1024x24 by default),
# waits until it answers and exports DISPLAY.
xvfb_start() {
  local display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    DISPLAY=":$display" xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  export DISPLAY=":$display"
}

# xvfb_start with a window manager (openbox) on the display, as users have.
xvfb_start_wm() {
  xvfb_start
  openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
}

xvfb_stop() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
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
