# Where `cmake --install` puts a file, for the install scripts that look at its place before
# CMake installs it. file(INSTALL) takes a relative destination below the folder the install
# runs in (CMAKE_CURRENT_BINARY_DIR of the install script), and puts DESTDIR in front of the
# absolute destination as it stands, so that a relative DESTDIR is again below that folder.
# Its functions keep the policies they are defined under, whatever script includes this one.
cmake_policy(VERSION 3.25)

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

# What stands at `path`, into the variable named by `out`, found without opening it: "none",
# "folder" (a folder or a link to one), "link" (any other link, dangling or looping too),
# "file" (a regular file) or "special" (a FIFO, a socket or a device node, which reading or
# writing may block on, never end with, or act on a device through).
function(pyrolan_place_kind path out)
  if(IS_DIRECTORY "${path}")
    set(kind folder)
  elseif(IS_SYMLINK "${path}")
    set(kind link)
  elseif(NOT EXISTS "${path}")
    set(kind none)
  else()
    # test -f follows no link here (there is none) and opens nothing.
    execute_process(COMMAND test -f "${path}" RESULT_VARIABLE not_regular)
    if(not_regular STREQUAL "0")
      set(kind file)
    elseif(not_regular STREQUAL "1")
      set(kind special)
    else()
      message(FATAL_ERROR "Cannot tell what stands at ${path} (test: ${not_regular})")
    endif()
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()
