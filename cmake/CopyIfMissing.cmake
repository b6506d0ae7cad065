# cmake -DFROM=<file> -DTO=<file> -P CopyIfMissing.cmake
#
# Puts the file in place only where none is: the staged program folder's
# database is the user's once it is there, and no build overwrites it.
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS ${TO})
  get_filename_component(folder ${TO} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${FROM} ${TO}.new)
  file(RENAME ${TO}.new ${TO})
endif()
