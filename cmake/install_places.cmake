# Where `cmake --install` puts a file, for the install scripts that look at its place before
# CMake installs it. file(INSTALL) takes a relative destination below the folder the install
# runs in (CMAKE_CURRENT_BINARY_DIR of the install script), and puts DESTDIR in front of the
# absolute destination as it stands, so that a relative DESTDIR is again below that folder.

# The full path of `place` (relative to the install prefix, or absolute) as the install
# writes it, into the variable named by `out`.
function(pyrolan_install_path place out)
  if(NOT IS_ABSOLUTE "${place}")
    set(place "${CMAKE_INSTALL_PREFIX}/${place}")
  endif()
  if(NOT IS_ABSOLUTE "${place}")
    set(place "${CMAKE_CURRENT_BINARY_DIR}/${place}")
  endif()
  set(path "$ENV{DESTDIR}${place}")
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${CMAKE_CURRENT_BINARY_DIR}/${path}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
