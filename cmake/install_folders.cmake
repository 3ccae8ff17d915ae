# Prepares the places the install writes into, before anything is installed.
# PYROLAN_INSTALLED_FILES lists the files the install puts down, each relative to the prefix
# or absolute (the udev rule's folder may be either); a ';' in a name stands there as "\;".
#
# A folder in a file's place, or a link to one, stops the install before it changes anything:
# CMake would copy the file into that folder, give the folder the file's mode and date and
# report success. So does a FIFO, a socket or a device node: CMake would take one with the
# file's time for the file up to date and leave it there, and reading one may block for ever
# or never end. So does anything but a folder (or a link to one) where the install puts a
# folder: CMake would stop there, with the files before it installed. Every such place is named.
#
# An install by root under a strict umask must leave a program that every user can start, and
# CMake makes its folders with mkdir, whose mode loses what the umask takes: so each folder
# that the install writes into and that does not exist yet is made here, part by part as
# CMake makes it, and given mode 755. Folders that exist keep their mode.
#
# Paths are never put into a CMake list, which would split them at a ';' that CMake's own
# install rules keep in a name.
# The install runs its scripts under CMake's oldest policies, where a quoted name in if()
# would be read as a variable's; this script's own policies end with it.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_places.cmake)

# Walks the folder `folder` (absolute) from the top, part by part as CMake makes it; the parts
# "." and ".." are taken as they stand, as mkdir takes them. CHECK adds to `blocked` in the
# caller the first part where anything but a folder (or a link to one) stands: no folder can be
# made there, and CMake would stop halfway, with the files before it installed. MAKE makes each
# missing part with mode 755.
function(walk_folders action folder)
  set(path "")
  set(rest "${folder}")
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" "/" slash)
    if(slash EQUAL -1)
      set(part "${rest}")
      set(rest "")
    else()
      string(SUBSTRING "${rest}" 0 ${slash} part)
      math(EXPR slash "${slash} + 1")
      string(SUBSTRING "${rest}" ${slash} -1 rest)
    endif()
    if(part STREQUAL "")
      continue()
    endif()
    string(APPEND path "/${part}")
    if(action STREQUAL "CHECK")
      pyrolan_place_kind("${path}" kind)
      if(NOT kind STREQUAL "none" AND NOT kind STREQUAL "folder")
        string(FIND "${blocked}\n" "\n  ${path}\n" seen)
        if(seen EQUAL -1)
          set(blocked "${blocked}\n  ${path}" PARENT_SCOPE)
        endif()
        return()
      endif()
    elseif(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
      file(MAKE_DIRECTORY "${path}")
      file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endwhile()
endfunction()

set(taken "")
set(blocked "")
foreach(place IN LISTS PYROLAN_INSTALLED_FILES)
  pyrolan_install_path("${place}" path)
  pyrolan_place_kind("${path}" kind)
  if(kind STREQUAL "folder" OR kind STREQUAL "special")
    string(APPEND taken "\n  ${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  walk_folders(CHECK "${folder}")
endforeach()
if(NOT taken STREQUAL "" OR NOT blocked STREQUAL "")
  set(text "")
  if(NOT taken STREQUAL "")
    string(APPEND text "A folder (or a link to one), a FIFO, a socket or a device stands where "
           "the install puts a file:${taken}\n")
  endif()
  if(NOT blocked STREQUAL "")
    string(APPEND text "A file, a link to no folder, a FIFO, a socket or a device stands where "
           "the install puts a folder:${blocked}\n")
  endif()
  message(FATAL_ERROR "${text}Nothing was installed: move it away and install again.")
endif()

# A link in a file's place goes, unread, so that the file takes its place: CMake would take a
# link to a file of the same time for the file up to date and set that file's mode through the
# link, and the chip database's own step must not compare or copy what a link reaches.
foreach(place IN LISTS PYROLAN_INSTALLED_FILES)
  pyrolan_install_path("${place}" path)
  if(IS_SYMLINK "${path}")
    file(REMOVE "${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  walk_folders(MAKE "${folder}")
endforeach()
