# Shared build helpers.

# Warnings for the project's own code only.
function(vlt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wno-missing-field-initializers)
endfunction()

# vlt_library(name [WIDGETS] [SHARED] [SOURCES ...] LIBS ...)
# A library of one source folder; WIDGETS marks the few that may use Qt Widgets.
function(vlt_library name)
  cmake_parse_arguments(A "WIDGETS;SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SOURCES)
    # No list given: every source of the folder, so units add files without editing here.
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  if(A_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
  endif()
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  vlt_warnings(${name})
endfunction()

# vlt_add_isolated_test(name command [arguments]): a CTest test run by
# tests/isolated.sh, in a home and temporary folder of its own, under the
# subreaper (vlt_testreaper) that ends every process it leaves. The test's
# target depends on vlt_testreaper (vlt_test sees to it; others add it).
function(vlt_add_isolated_test name)
  add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/tests/isolated.sh $<TARGET_FILE:vlt_testreaper> ${ARGN})
  set_property(GLOBAL PROPERTY VLT_ISOLATED_COMMAND_${name} ${ARGN})
endfunction()

# vlt_interrupted_test(name HOLD <program> [AT <n>] [FORK] [PROGRAM <regex>]
#   [WAYS ...] [ARGS ...]): a row `name_interrupted`: the test `name` (made
# by vlt_add_isolated_test in this folder, its properties set), held at the
# n-th start of the program (by default the first; FORK: at a fork of it),
# is stopped by TERM to its wrapper and by a KILL of the test program
# (PROGRAM, a regular expression for its command line; by default the
# test's executable), and must leave no process (tests/harness/interrupted.sh).
# WAYS end: a test that does not wait for that start runs to its end
# instead. ARGS are added to its command, so that it goes straight to the
# start.
function(vlt_interrupted_test name)
  cmake_parse_arguments(A "FORK" "HOLD;AT;PROGRAM" "WAYS;ARGS" ${ARGN})
  get_property(command GLOBAL PROPERTY VLT_ISOLATED_COMMAND_${name})
  if(NOT A_PROGRAM)
    set(A_PROGRAM "^[^ ]*/${name}( |$)")
  endif()
  if(NOT A_AT)
    set(A_AT 1)
  endif()
  set(fork)
  if(A_FORK)
    set(fork --fork)
  endif()
  if(NOT A_WAYS)
    set(A_WAYS term kill)
  endif()
  string(REPLACE ";" " " ways "${A_WAYS}")
  set(isolated bash ${PROJECT_SOURCE_DIR}/tests/isolated.sh $<TARGET_FILE:vlt_testreaper>)
  add_test(NAME ${name}_interrupted COMMAND ${isolated} bash ${PROJECT_SOURCE_DIR}/tests/harness/interrupted.sh
    --preload $<TARGET_FILE:vlt_holdstart> --hold ${A_HOLD} --at ${A_AT} ${fork} --program ${A_PROGRAM}
    --ways ${ways} -- ${isolated} ${command} ${A_ARGS})
  get_test_property(${name} ENVIRONMENT environment)
  if(environment)
    set_tests_properties(${name}_interrupted PROPERTIES ENVIRONMENT "${environment}")
  endif()
  set_tests_properties(${name}_interrupted PROPERTIES TIMEOUT 300)
  # Not both at once: some tests work in a folder of the build tree.
  set_property(TEST ${name} ${name}_interrupted APPEND PROPERTY RESOURCE_LOCK ${name})
endfunction()

# vlt_test(name SOURCES ... LIBS ...): one QtTest executable registered with CTest.
# Tests run on the offscreen platform with a pinned locale and their own temp folder.
# Their VLT_DIST_DIR is the program folder as delivered (build/delivered),
# never the staged build/dist, which is the user's.
function(vlt_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${A_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VLT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VLT_DIST_DIR="${VLT_DELIVERED_DIR}"
    VLT_ARTIFACTS_DIR="${VLT_ARTIFACTS_DIR}")
  vlt_warnings(${name})
  add_dependencies(${name} vlt_testreaper)
  vlt_add_isolated_test(${name} $<TARGET_FILE:${name}>)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=de_DE.UTF-8;VLT_TEST_MODE=1;QTEST_DISABLE_STACK_DUMP=1;VLT_DIST_DIR=${VLT_DELIVERED_DIR}")
endfunction()

# vlt_bench(name SOURCES ... LIBS ...): a benchmark program, built but never run by CTest.
function(vlt_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  vlt_warnings(${name})
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, so new units need no edit here.
function(vlt_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# vlt_demo(name SOURCES ... LIBS ...): a demo program that shows the program's
# pages and editors on a fixture database (tests/core/ui/demosetup.h) and
# grabs them into PNGs; run by hand on a display (scripts/xvfb-program.sh),
# never by CTest.
function(vlt_demo name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  vlt_bench(${name} SOURCES ${A_SOURCES} LIBS ${A_LIBS} PkgConfig::SQLITE3)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE VLT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VLT_DIST_DIR="${VLT_DELIVERED_DIR}" VLT_ARTIFACTS_DIR="${VLT_ARTIFACTS_DIR}")
  add_dependencies(${name} delivered)
endfunction()
