#!/usr/bin/env bash
# Installs what the build, the program and the tests need on Debian 12.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-qpa-plugins libgl-dev
  libsqlite3-dev sqlite3
  libzip-dev libpugixml-dev
  libxrandr-dev libx11-dev
  libsodium-dev libgmime-3.0-dev
  # The buttons' sounds.
  qt6-multimedia-dev
  # Qt's own dialogs in German: the build copies qtbase_de.qm into the program folder.
  qt6-translations-l10n
  fonts-dejavu-core fonts-liberation2
  xvfb xauth imagemagick x11-utils openbox
  # Layvault checks the window that /H names.
  libxcb1-dev
  # The image button's key-state test presses keys on its own Xvfb.
  libxcb-xtest0-dev
  # Screenshots of the translucent lock: a compositor, and the click on the lock button.
  xcompmgr xdotool
  xdg-utils
  # Layvault's Xfce desktop test: the desktop with its settings daemon and a session bus.
  xfdesktop4 xfconf dbus
  # Screenshots of Layvault's tray menu: a light panel with a system tray.
  trayer
  # The tests' throwaway files are never synced to the disk (tests/isolated.sh).
  eatmydata
  # The GIF writers whose files the image button's tests hold (tests/controls/imagebutton/make_gif_corpus.sh).
  gifsicle ffmpeg python3-pil
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
