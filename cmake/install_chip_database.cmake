# Installs the shipped chip database beside the program, run by `cmake --install` with
# PYROLAN_SHIPPED_DATABASE naming the build's Pyrolan.Dat. The chip database editor saves the
# installed file in place, so a regular file there whose bytes differ from the shipped one
# holds the user's chips: before the shipped file replaces it, its bytes are copied to
# Pyrolan.Dat.bak (or, when that name holds other bytes already, to the first free
# Pyrolan.Dat.bak.N), and the install says where. Only regular files are read: the folder step
# before this one has replaced a link in its place unread (what it points at may lie anywhere,
# be a device or never end, and an install by root must neither read nor write there) and
# stopped the install at a folder, a FIFO, a socket or a device node there. A backup name
# taken by anything but a regular file is passed over, unopened.
# The install runs its scripts under CMake's oldest policies, where a quoted name in if()
# would be read as a variable's; this script's own policies end with it.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_places.cmake)
pyrolan_install_path(Pyrolan.Dat installed)
get_filename_component(dir "${installed}" DIRECTORY)

function(same_bytes a b out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${a}" "${b}" RESULT_VARIABLE differ
                  OUTPUT_QUIET ERROR_QUIET)
  if(differ EQUAL 0)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

pyrolan_place_kind("${installed}" kind)
if(kind STREQUAL "file")
  same_bytes("${installed}" "${PYROLAN_SHIPPED_DATABASE}" unchanged)
  if(NOT unchanged)
    # An earlier backup is never replaced; one that holds these very bytes serves again.
    set(backup "${installed}.bak")
    set(n 0)
    set(kept OFF)
    pyrolan_place_kind("${backup}" kind)
    while(NOT kind STREQUAL "none")
      if(kind STREQUAL "file")
        same_bytes("${installed}" "${backup}" kept)
        if(kept)
          break()
        endif()
      endif()
      math(EXPR n "${n} + 1")
      set(backup "${installed}.bak.${n}")
      pyrolan_place_kind("${backup}" kind)
    endwhile()
    if(NOT kept)
      file(COPY_FILE "${installed}" "${backup}" RESULT copy_error)
      if(copy_error)
        message(FATAL_ERROR "Pyrolan.Dat in ${dir} differs from the shipped chip database and "
                            "could not be copied to ${backup} (${copy_error}); nothing replaced")
      endif()
      same_bytes("${installed}" "${backup}" kept)
      if(NOT kept)
        message(FATAL_ERROR "Pyrolan.Dat in ${dir} differs from the shipped chip database and "
                            "its copy ${backup} is incomplete; nothing replaced")
      endif()
    endif()
    message(STATUS "Kept: ${installed} held another chip database than the one shipped; "
                   "its bytes are in ${backup}")
    # The shipped file replaces it even when both carry the same time.
    file(REMOVE "${installed}")
  endif()
endif()
# file(INSTALL) puts DESTDIR in front by itself; "/." keeps the prefix "/" (which the install
# script hands on as "") a folder, as CMake's own rules do.
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/." TYPE FILE FILES "${PYROLAN_SHIPPED_DATABASE}")
