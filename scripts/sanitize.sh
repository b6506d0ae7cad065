#!/usr/bin/env bash
# Builds a selection of tests with the address and undefined-behaviour
# sanitizers (GCC's "undefined" with its vptr check, plus
# float-cast-overflow, which it leaves out) into build-sanitize/ and runs
# them; any finding fails the run.
#
#   bash scripts/sanitize.sh [set or test ...]
#
# The sets: imagebutton (the image button's pixel layer and the control
# itself: properties, input, face, layout and held keys), lists (the data
# list and the drop-down with its list, and a drop-down's pick under another
# workstation's lock in the running program on a private X server, with the
# program's own message window). Without arguments both sets run; any other
# argument is a test's target. A test runs with its runs in other languages
# (<name>_english). BUILD_JOBS limits the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
IMAGEBUTTON=(controls_imagebutton_dibsection controls_imagebutton_bitmaps controls_imagebutton_rotation
             controls_imagebutton_stretchblit controls_imagebutton_anigif controls_imagebutton_gifcodes
             controls_imagebutton_kvbutton controls_imagebutton_layout controls_imagebutton_face
             controls_imagebutton_keyhold controls_imagebutton_keyhold_x11)
LISTS=(controls_list_columns controls_list_selection controls_list_stringbuilder controls_list_scrollbars
       controls_list_sqlcompose controls_list_kvlist controls_list_paint controls_list_header controls_list_view
       controls_list_keys controls_list_mouse controls_list_drag controls_list_combo controls_list_combolist
       controls_list_proppage core_app_test_lockedpick_x11)
TESTS=()
[ $# -gt 0 ] || set -- imagebutton lists
for arg in "$@"; do
  case $arg in
    imagebutton) TESTS+=("${IMAGEBUTTON[@]}") ;;
    lists) TESTS+=("${LISTS[@]}") ;;
    *) TESTS+=("$arg") ;;
  esac
done
FLAGS="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
GEN=()
command -v ninja >/dev/null && [ ! -f build-sanitize/CMakeCache.txt ] && GEN=(-G Ninja)
cmake -S . -B build-sanitize "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" >/dev/null
# The build runs the program folder's generators, sanitized too: what they
# keep until they end is no finding of the tests.
ASAN_OPTIONS=detect_leaks=0 cmake --build build-sanitize -j "${BUILD_JOBS:-$(nproc)}" --target "${TESTS[@]}"
export QT_QPA_PLATFORM=offscreen
# (The tests run under eatmydata, whose library is preloaded before ASan's.)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# What the system's libraries keep until the end (D-Bus under the X11 platform).
export LSAN_OPTIONS=suppressions=$PWD/scripts/sanitize.supp
REGEX="^($(IFS='|'; echo "${TESTS[*]}"))(_english)?\$"
cd build-sanitize
ctest -R "$REGEX" --output-on-failure --timeout 900
