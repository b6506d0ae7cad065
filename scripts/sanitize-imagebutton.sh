#!/usr/bin/env bash
# Builds the image button's tests (its pixel layer and the control itself:
# properties, input, face, layout and held keys) with the address and
# undefined-behaviour sanitizers (plus float-cast-overflow, which GCC's
# "undefined" leaves out) into build-sanitize/ and runs them; any finding
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
TESTS=(controls_imagebutton_dibsection controls_imagebutton_bitmaps controls_imagebutton_rotation
       controls_imagebutton_stretchblit controls_imagebutton_anigif controls_imagebutton_gifcodes
       controls_imagebutton_kvbutton controls_imagebutton_layout controls_imagebutton_face
       controls_imagebutton_keyhold controls_imagebutton_keyhold_x11)
FLAGS="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
GEN=()
command -v ninja >/dev/null && [ ! -f build-sanitize/CMakeCache.txt ] && GEN=(-G Ninja)
cmake -S . -B build-sanitize "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" >/dev/null
cmake --build build-sanitize -j "${BUILD_JOBS:-$(nproc)}" --target "${TESTS[@]}"
export QT_QPA_PLATFORM=offscreen
# (The tests run under eatmydata, whose library is preloaded before ASan's.)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# What the system's libraries keep until the end (D-Bus under the X11 platform).
export LSAN_OPTIONS=suppressions=$PWD/scripts/sanitize-imagebutton.supp
REGEX="^($(IFS='|'; echo "${TESTS[*]}"))\$"
cd build-sanitize
ctest -R "$REGEX" --output-on-failure --timeout 600
