# cmake -DDIST=<staged program folder> -DDELIVERED=<folder> -P SyncDelivered.cmake
#
# Mirrors the parts of the staged program folder that the build makes into
# the program folder as delivered: a file is copied only when it changed, and
# one the staged folder no longer has goes. Never the Data and Backup
# folders: in the staged folder they are the user's, who may have run the
# program there; the delivered ones are the build's own.
cmake_minimum_required(VERSION 3.25)
set(entries vorlanta language Pictures Controls controls.json Templates Sounds Tools Translations)
foreach(entry ${entries})
  set(from ${DIST}/${entry})
  set(to ${DELIVERED}/${entry})
  if(NOT EXISTS ${from})
    file(REMOVE_RECURSE ${to})
    continue()
  endif()
  if(IS_DIRECTORY ${from})
    file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE ${from} ${from}/*)
    file(GLOB_RECURSE copied LIST_DIRECTORIES false RELATIVE ${to} ${to}/*)
    foreach(name ${copied})
      if(NOT name IN_LIST staged)
        file(REMOVE ${to}/${name})
      endif()
    endforeach()
  endif()
  # file(COPY) keeps the times and passes over a file of the same time.
  file(COPY ${from} DESTINATION ${DELIVERED} USE_SOURCE_PERMISSIONS)
endforeach()
file(MAKE_DIRECTORY ${DELIVERED}/Data ${DELIVERED}/Backup)
