# cmake -DSOURCE=<source folder> -DWORK=<empty folder> -P test_userdata.cmake
#
# The build's steps beside the user's program folder: the database is put
# in place only where none is, the mirror of the delivered folder never
# touches the staged folder, nor its own Data folder, and an older build's
# own files are removed by their names alone.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(dist ${WORK}/dist)
set(delivered ${WORK}/delivered)
file(WRITE ${delivered}/Data/data.mdb "delivered")
file(WRITE ${dist}/Data/data.mdb "the user's")
file(WRITE ${dist}/Data/vorlanta.ini "the user's settings")
file(WRITE ${dist}/Backup/saved.bak "the user's backup")
file(WRITE ${dist}/language/Deutsch.language "new texts")
file(WRITE ${delivered}/language/Gone.language "a language no longer built")

function(expect file text)
  file(READ ${file} found)
  if(NOT found STREQUAL text)
    message(FATAL_ERROR "${file}: \"${found}\", not \"${text}\"")
  endif()
endfunction()

# A build on a folder where the user ran the program.
execute_process(COMMAND ${CMAKE_COMMAND} -DFROM=${delivered}/Data/data.mdb -DTO=${dist}/Data/data.mdb
  -P ${SOURCE}/cmake/CopyIfMissing.cmake COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -DDIST=${dist} -DDELIVERED=${delivered}
  -P ${SOURCE}/cmake/SyncDelivered.cmake COMMAND_ERROR_IS_FATAL ANY)
expect(${dist}/Data/data.mdb "the user's")
expect(${dist}/Data/vorlanta.ini "the user's settings")
expect(${dist}/Backup/saved.bak "the user's backup")
expect(${delivered}/Data/data.mdb "delivered")
expect(${delivered}/language/Deutsch.language "new texts")
if(EXISTS ${delivered}/Data/vorlanta.ini OR EXISTS ${delivered}/Backup/saved.bak)
  message(FATAL_ERROR "the user's files reached the delivered folder")
endif()
if(EXISTS ${delivered}/language/Gone.language)
  message(FATAL_ERROR "the mirror kept a file the staged folder no longer has")
endif()

# A first build: the staged folder gets the delivered database.
file(REMOVE ${dist}/Data/data.mdb)
execute_process(COMMAND ${CMAKE_COMMAND} -DFROM=${delivered}/Data/data.mdb -DTO=${dist}/Data/data.mdb
  -P ${SOURCE}/cmake/CopyIfMissing.cmake COMMAND_ERROR_IS_FATAL ANY)
expect(${dist}/Data/data.mdb "delivered")

# A build on a folder where an older build kept its own files: those go by
# their names, whatever the user has there stays.
set(old ${WORK}/old)
file(WRITE ${old}/Data/data.mdb "the user's")
file(WRITE ${old}/Data/cmake_install.cmake "# Install script for directory: the user's copy")
file(WRITE ${old}/Backup/saved.bak "the user's backup")
file(WRITE ${old}/Makefile "the user's own")
file(WRITE ${old}/CMakeFiles/cmake.check_cache "")
file(WRITE ${old}/cmake_install.cmake "# Install script for directory: /src/dist\n")
file(WRITE ${old}/CTestTestfile.cmake "# CMake generated Testfile for \n")
file(WRITE ${old}/dbgen/vlt_dbgen "program")
file(WRITE ${old}/dbgen/vlt_dbgen_autogen/timestamp "")
file(WRITE ${old}/dbgen/CMakeFiles/vlt_dbgen.dir/dbgen.cpp.o "")
file(WRITE ${old}/dbgen/cmake_install.cmake "# Install script for directory: /src/dist/dbgen\n")
file(WRITE ${old}/picgen/vlt_picgen "program")
file(WRITE ${old}/picgen/Makefile "# CMAKE generated file: DO NOT EDIT!\n")
file(WRITE ${old}/picgen/notes.txt "the user's")
execute_process(COMMAND ${CMAKE_COMMAND} -DDIST=${old}
  -P ${SOURCE}/cmake/RemoveOldBuildFiles.cmake COMMAND_ERROR_IS_FATAL ANY)
foreach(gone CMakeFiles cmake_install.cmake CTestTestfile.cmake dbgen picgen/vlt_picgen picgen/Makefile)
  if(EXISTS ${old}/${gone})
    message(FATAL_ERROR "the older build's ${gone} stayed in the program folder")
  endif()
endforeach()
expect(${old}/Data/data.mdb "the user's")
expect(${old}/Data/cmake_install.cmake "# Install script for directory: the user's copy")
expect(${old}/Backup/saved.bak "the user's backup")
expect(${old}/Makefile "the user's own")
expect(${old}/picgen/notes.txt "the user's")
file(REMOVE_RECURSE ${WORK})
