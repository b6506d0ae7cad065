# cmake -DSOURCE=<source folder> -DWORK=<empty folder> -P test_stagedfolder.cmake
#
# The check that CI runs on build/dist: it passes a staged folder that holds
# what the delivered one holds and the user's Data and Backup, and fails on
# anything else, naming it.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(dist ${WORK}/dist)
set(delivered ${WORK}/delivered)

function(make_folders)
  file(REMOVE_RECURSE ${dist} ${delivered})
  foreach(folder ${dist} ${delivered})
    file(WRITE ${folder}/vorlanta "program")
    file(WRITE ${folder}/controls.json "{}")
    file(WRITE ${folder}/Controls/kv_Button.so "control")
    file(MAKE_DIRECTORY ${folder}/Backup)
  endforeach()
  file(WRITE ${delivered}/Data/data.mdb "delivered")
  file(WRITE ${dist}/Data/data.mdb "the user's")
  file(WRITE ${dist}/Data/vorlanta.ini "the user's settings")
  file(WRITE ${dist}/Backup/saved.bak "the user's backup")
endfunction()

# With relative folders, as CI gives them.
function(check result_out error_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDIST=dist -DDELIVERED=delivered
    -P ${SOURCE}/cmake/CheckStagedFolder.cmake WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE result ERROR_VARIABLE error)
  set(${result_out} ${result} PARENT_SCOPE)
  set(${error_out} "${error}" PARENT_SCOPE)
endfunction()

make_folders()
check(result error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a folder as delivered with the user's Data and Backup was refused:\n${error}")
endif()

# Each case: what is done to the folders, and the entry the check must name.
set(cases
  "file(MAKE_DIRECTORY \${dist}/CMakeFiles)|CMakeFiles"
  "file(WRITE \${dist}/dbgen/vlt_dbgen x)|dbgen"
  "file(WRITE \${dist}/cmake_install.cmake x)|cmake_install.cmake"
  "file(WRITE \${dist}/Controls/stray.so x)|Controls/stray.so"
  "file(REMOVE \${dist}/Controls/kv_Button.so)|Controls/kv_Button.so"
  "file(WRITE \${delivered}/Pictures/logo.png x)|Pictures"
  "file(WRITE \${dist}/controls.json changed)|controls.json"
  "file(REMOVE_RECURSE \${dist}/Backup)|Backup"
  "file(REMOVE_RECURSE \${delivered})|Nothing delivered")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 change)
  list(GET parts 1 named)
  make_folders()
  cmake_language(EVAL CODE "${change}")
  check(result error)
  if(result EQUAL 0)
    message(FATAL_ERROR "the check passed after ${change}")
  endif()
  string(FIND "${error}" "${named}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "after ${change} the check did not name ${named}:\n${error}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
