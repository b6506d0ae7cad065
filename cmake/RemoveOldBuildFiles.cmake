# cmake -DDIST=<staged program folder> -P RemoveOldBuildFiles.cmake
#
# Earlier builds kept their own files in the staged program folder: CMake's
# files and the generators that draw and write the folder's parts. This
# removes those by their names and nothing else, so whatever the user keeps
# there (Data and Backup above all, and any file of their own, also one in a
# generator's folder) stays.
cmake_minimum_required(VERSION 3.25)
get_filename_component(DIST ${DIST} ABSOLUTE)

# A file of one of CMake's names is removed only when CMake wrote it.
function(remove_cmake_file file)
  if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
    file(STRINGS ${file} first LIMIT_COUNT 1)
    if(first MATCHES "^# (CMake generated Testfile for|Install script for directory:|CMAKE generated file: DO NOT EDIT!)")
      file(REMOVE ${file})
    endif()
  endif()
endfunction()

function(remove_cmake_files folder)
  if(IS_DIRECTORY ${folder}/CMakeFiles)
    file(REMOVE_RECURSE ${folder}/CMakeFiles)
  endif()
  foreach(name cmake_install.cmake CTestTestfile.cmake Makefile)
    remove_cmake_file(${folder}/${name})
  endforeach()
endfunction()

remove_cmake_files(${DIST})
foreach(generator dbgen picgen soundgen templategen)
  set(folder ${DIST}/${generator})
  if(NOT IS_DIRECTORY ${folder})
    continue()
  endif()
  remove_cmake_files(${folder})
  file(REMOVE_RECURSE ${folder}/vlt_${generator} ${folder}/vlt_${generator}_autogen)
  file(GLOB left LIST_DIRECTORIES true ${folder}/*)
  if(NOT left)
    file(REMOVE_RECURSE ${folder})
  endif()
endforeach()
