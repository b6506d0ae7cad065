#!/usr/bin/env bash
# Screenshots of the edges a user meets, in German and in English, under
# Xvfb with a window manager: the list that could not be read, the save's
# conflict question, the full name box and the first-password dialog
# (demo_conflicts), and the dialogs of long input and of a list delete that
# met another workstation's change (core_ui_test_dialogs screenshots).
#   BUILD          the build folder (default build)
# The pictures go to <BUILD>/artifacts.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${BUILD:-build}"
. scripts/xvfb-program.sh
xvfb_session
QT_QPA_PLATFORM=xcb "$BUILD/tests/editors/demo_conflicts" "$BUILD/artifacts"
QT_QPA_PLATFORM=xcb "$BUILD/tests/core/ui/core_ui_test_dialogs" screenshots
