# Installs the shipped chip database beside the program, run by `cmake --install` with
# PYROLAN_SHIPPED_DATABASE naming the build's Pyrolan.Dat. The chip database editor saves the
# installed file in place, so a file there whose bytes differ from the shipped one holds the
# user's chips: before the shipped file replaces it, its bytes are copied to Pyrolan.Dat.bak
# (or, when that name holds other bytes already, to the first free Pyrolan.Dat.bak.N), and the
# install says where. A link in its place is replaced by the shipped file, never written
# through: what it points at may lie anywhere, and an install by root must not write there;
# the bytes it reaches are kept as a file's are. (A folder in its place, or a link to one,
# stops the install before this step.)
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

if(EXISTS "${installed}" AND NOT IS_DIRECTORY "${installed}")
  same_bytes("${installed}" "${PYROLAN_SHIPPED_DATABASE}" unchanged)
  if(NOT unchanged)
    # An earlier backup is never replaced; one that holds these very bytes serves again.
    set(backup "${installed}.bak")
    set(n 0)
    set(kept OFF)
    while(EXISTS "${backup}" OR IS_SYMLINK "${backup}")
      if(NOT IS_DIRECTORY "${backup}" AND NOT IS_SYMLINK "${backup}")
        same_bytes("${installed}" "${backup}" kept)
        if(kept)
          break()
        endif()
      endif()
      math(EXPR n "${n} + 1")
      set(backup "${installed}.bak.${n}")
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
# A link goes whatever it points at: the shipped file takes its place.
if(IS_SYMLINK "${installed}")
  file(REMOVE "${installed}")
endif()
# file(INSTALL) puts DESTDIR in front by itself; "/." keeps the prefix "/" (which the install
# script hands on as "") a folder, as CMake's own rules do.
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/." TYPE FILE FILES "${PYROLAN_SHIPPED_DATABASE}")
