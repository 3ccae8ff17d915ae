# Makes the folders that the install writes into before anything is installed, with
# PYROLAN_RULES_DIR naming the udev rule's folder (relative to the prefix, or absolute). An
# install by root under a strict umask must leave a program that every user can start, and
# CMake makes its folders with mkdir, whose mode loses what the umask takes: so each folder
# that does not exist yet is made here and given mode 755. Folders that exist keep their mode.
set(rules_dir "${PYROLAN_RULES_DIR}")
if(NOT IS_ABSOLUTE "${rules_dir}")
  set(rules_dir "${CMAKE_INSTALL_PREFIX}/${rules_dir}")
endif()
foreach(dir "${CMAKE_INSTALL_PREFIX}" "${rules_dir}")
  string(REGEX MATCHALL "[^/]+" parts "$ENV{DESTDIR}${dir}")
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
