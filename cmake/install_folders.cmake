# Prepares the places the install writes into, before anything is installed.
# PYROLAN_INSTALLED_FILES lists the files the install puts down, each relative to the prefix
# or absolute (the udev rule's folder may be either).
#
# A folder in a file's place, or a link to one, stops the install before it changes anything:
# CMake would copy the file into that folder, give the folder the file's mode and date and
# report success. Every such place is named.
#
# An install by root under a strict umask must leave a program that every user can start, and
# CMake makes its folders with mkdir, whose mode loses what the umask takes: so each folder
# that the install writes into and that does not exist yet is made here, part by part as
# CMake makes it, and given mode 755. Folders that exist keep their mode.
include(${CMAKE_CURRENT_LIST_DIR}/install_places.cmake)

set(taken "")
set(folders "")
foreach(place IN LISTS PYROLAN_INSTALLED_FILES)
  pyrolan_install_path("${place}" path)
  if(IS_DIRECTORY "${path}")
    string(APPEND taken "\n  ${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()
if(taken)
  message(FATAL_ERROR "A folder, or a link to a folder, stands where the install puts a file:"
                      "${taken}\nNothing was installed: move it away and install again.")
endif()

# A link in a file's place goes, so that the file takes its place: CMake would take a link to a
# file of the same time for the file up to date and set that file's mode through the link. The
# chip database's own step keeps the bytes a link there reaches before it replaces the link.
foreach(place IN LISTS PYROLAN_INSTALLED_FILES)
  pyrolan_install_path("${place}" path)
  if(IS_SYMLINK "${path}" AND NOT place STREQUAL "Pyrolan.Dat")
    file(REMOVE "${path}")
  endif()
endforeach()

list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  # The path is absolute; "." and ".." parts are taken as they stand, as mkdir takes them.
  string(REGEX MATCHALL "[^/]+" parts "${folder}")
  set(path "")
  foreach(part IN LISTS parts)
    string(APPEND path "/${part}")
    if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
      file(MAKE_DIRECTORY "${path}")
      file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endforeach()
