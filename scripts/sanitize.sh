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
# program's own message window), editors (the record editors, the customers'
# page and the first run), reservations (the reservation editor, the pages,
# the pickers and the cards, with their saves), program (the running
# program: its start, its walks over every window in both languages, the
# locks' messages through the seam, and on a private X server the
# drop-downs' picks, Return and Delete on a list's row with the program's
# own question and message windows), ui (the main window, the messages and
# the other shared windows, the backup's dialogs). Without arguments the
# first two sets run; any other argument is a test's target. A test runs
# with its runs in other languages (<name>_english). BUILD_JOBS limits the
# build's jobs.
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
EDITORS=(editors_test_customers editors_test_editorcustomer editors_test_editorgroups editors_test_editoropenhours
         editors_test_editorsettings editors_test_editorusers editors_test_editorvenues editors_test_firstrun
         editors_test_recordconflict editors_test_reservationrequery editors_test_settingselect editors_test_typeddates)
RESERVATIONS=(reservations_test_availability reservations_test_availabilitycommands reservations_test_availabilityreserve
              reservations_test_cancelledoccurrences reservations_test_cardcanvas reservations_test_cardcanvas_x11
              reservations_test_dateselector reservations_test_dialogserie reservations_test_editorreservation
              reservations_test_pickerscreens reservations_test_pickertexts reservations_test_reservationflow
              reservations_test_reservationlist reservations_test_reservationpagereads reservations_test_timebar
              reservations_test_timeselect reservations_test_timeselect_x11 reservations_test_venueselect
              reservations_test_windowplans reservations_store_test_reservationsave reservations_store_test_seriesperiods)
PROGRAM=(core_app_startup core_app_test_formwalk core_app_test_languagewalk core_app_test_lockwait core_app_test_lockstart
         core_app_test_lockclick core_app_test_lockedreads core_app_test_lockedhandlers core_app_test_lockedpick_x11
         core_app_test_listdelete_x11 core_app_test_startnotice core_app_test_fulldiskchanges core_app_test_returnkey_x11)
UI=(core_ui_test_binder core_ui_test_cover core_ui_test_dialogs core_ui_test_filedialogs core_ui_test_formstyle
    core_ui_test_helpers_ui core_ui_test_idleupkeep core_ui_test_mainwindow core_ui_test_shadow core_ui_test_startprogress
    core_ui_test_subclass core_ui_test_tooltip core_ui_test_translateform output_ui_test_backupdialogs)
TESTS=()
[ $# -gt 0 ] || set -- imagebutton lists
for arg in "$@"; do
  case $arg in
    imagebutton) TESTS+=("${IMAGEBUTTON[@]}") ;;
    lists) TESTS+=("${LISTS[@]}") ;;
    editors) TESTS+=("${EDITORS[@]}") ;;
    reservations) TESTS+=("${RESERVATIONS[@]}") ;;
    program) TESTS+=("${PROGRAM[@]}") ;;
    ui) TESTS+=("${UI[@]}") ;;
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
