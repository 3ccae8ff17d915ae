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

# The entries of the list named `from` that the list named `in` lacks, one a line.
function(lacking from in out)
  set(lacked "")
  foreach(path IN LISTS ${from})
    list(FIND ${in} "${path}" at)
    if(at EQUAL -1)
      string(APPEND lacked "\n  ${path}")
    endif()
  endforeach()
  set(${out} "${lacked}" PARENT_SCOPE)
endfunction()

lacking(put_down expected unlisted)
lacking(expected put_down missing)
if(unlisted OR missing)
  message(FATAL_ERROR "the install and the list of installed files in CMakeLists.txt differ:\n"
                      "installed, not listed:${unlisted}\nlisted, not installed:${missing}")
endif()
file(REMOVE_RECURSE ${STAGE})
list(LENGTH listed count)
message(STATUS "install: the ${count} files listed for the folder step are the files installed")
