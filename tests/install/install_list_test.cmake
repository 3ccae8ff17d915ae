# The folder step of the install (cmake/install_folders.cmake) checks and makes the places of
# the files that the top CMakeLists.txt lists, while window/ and data/ install them: every file
# the install puts down must be in that list, and every file in it must be put down, or a file
# would be installed into a folder of the umask's mode, or over a folder in its place.
#   cmake -DBUILD_DIR=... -DLISTED=... -DSTAGE=... -P install_list_test.cmake
# LISTED is the list with "|" between its entries.
include(${CMAKE_CURRENT_LIST_DIR}/install_support.cmake)

file(REMOVE_RECURSE ${STAGE})
run_install(result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()
paths_below(${STAGE} put_down ! -type d)

string(REPLACE ";" "\\;" listed "${LISTED}")
string(REPLACE "|" ";" listed "${listed}")
set(expected "")
foreach(place IN LISTS listed)
  if(NOT IS_ABSOLUTE "${place}")
    set(place "${prefix}/${place}")
  endif()
  cmake_path(NORMAL_PATH place)
  string(REPLACE ";" "\\;" place "${STAGE}${place}")
  list(APPEND expected "${place}")
endforeach()

set(unlisted ${put_down})
list(REMOVE_ITEM unlisted ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${put_down})
if(unlisted OR missing)
  list(JOIN unlisted "\n  " unlisted)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "the install and the list of installed files in CMakeLists.txt differ:\n"
                      "installed, not listed:\n  ${unlisted}\nlisted, not installed:\n  ${missing}")
endif()
file(REMOVE_RECURSE ${STAGE})
list(LENGTH listed count)
message(STATUS "install: the ${count} files listed for the folder step are the files installed")
