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
# tests/isolated.sh, in a home and temporary folder of its own.
function(vlt_add_isolated_test name)
  add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/tests/isolated.sh ${ARGN})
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
