# What the install tests share: installing the build folder into a staging folder (DESTDIR),
# so that no test writes to the system whatever the rule folder is, under the strict umask
# of an install by root on a hardened desktop.
#   BUILD_DIR: the build folder; STAGE: the staging folder of the test.
set(prefix /opt/pyrolan)
set(installed ${STAGE}${prefix})

# Runs `cmake --install` of `build` with the prefix given, in the folder `workdir`, with DESTDIR
# set to `destdir` (unset when empty), under umask 077; its exit code and its output (both
# streams) go into the variables named. An install that hangs is stopped after a minute, and
# one that writes a file far larger than the program is stopped there (the shell counts the
# limit in blocks of 512 bytes, or 1024), so that a fault neither hangs the tests nor fills the
# disk.
set(install_size_limit 2097152)
if(EXISTS ${BUILD_DIR}/bin/Pyrolan)
  file(SIZE ${BUILD_DIR}/bin/Pyrolan program_size)
  math(EXPR install_size_limit "(${program_size} / 512 + 1) * 4")
endif()
function(run_install_of build workdir destdir install_prefix result_var output_var)
  execute_process(COMMAND sh -c [[
                            umask 077 && ulimit -f "$1" || exit
                            if [ -z "$2" ]; then unset DESTDIR; else DESTDIR=$2; export DESTDIR; fi
                            shift 2 && exec "$@"]]
                          sh ${install_size_limit} "${destdir}"
                          ${CMAKE_COMMAND} --install "${build}" --prefix "${install_prefix}"
                  WORKING_DIRECTORY "${workdir}" TIMEOUT 60
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# Runs `cmake --install` of BUILD_DIR into STAGE (DESTDIR, which also stages a rule folder
# given as an absolute path) with the prefix above.
function(run_install result_var output_var)
  run_install_of(${BUILD_DIR} ${CMAKE_CURRENT_BINARY_DIR} ${STAGE} ${prefix} result output)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# The permission bits of a path, in octal as `stat` prints them (755).
function(file_mode path out)
  execute_process(COMMAND stat -c %a "${path}" OUTPUT_VARIABLE mode
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(${out} "${mode}" PARENT_SCOPE)
endfunction()

macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

# The lines of `text` as a list, a ';' in a line kept in it (as "\;"), not taken for a
# separator; a last line break ends the last line.
function(lines_to_list text out)
  string(REPLACE ";" "\\;" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Every path below `dir` (not `dir` itself) that passes the find tests in ARGN, as a list.
function(paths_below dir out)
  execute_process(COMMAND find "${dir}" -mindepth 1 ${ARGN} OUTPUT_VARIABLE lines
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot list ${dir}")
  endif()
  lines_to_list("${lines}" paths)
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# The state of every path below the folders given, the folders included: its type, mode,
# size, time of change and link target, one line each, sorted. Folders that do not exist
# give no line.
function(tree_state out)
  set(state "")
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${dir}" OR IS_SYMLINK "${dir}")
      execute_process(COMMAND find "${dir}" -printf "%p %y %m %s %T@ %l\\n"
                      OUTPUT_VARIABLE lines RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot list ${dir}")
      endif()
      string(APPEND state "${lines}")
    endif()
  endforeach()
  lines_to_list("${state}" state)
  list(SORT state)
  list(JOIN state "\n" state)
  set(${out} "${state}" PARENT_SCOPE)
endfunction()

# The lines of two tree_state() results that are not in both: the first one's, then the other's.
function(tree_changes before after out)
  lines_to_list("${before}" before)
  lines_to_list("${after}" after)
  set(gone ${before})
  list(REMOVE_ITEM gone ${after})
  set(new ${after})
  list(REMOVE_ITEM new ${before})
  list(JOIN gone "\n" gone)
  list(JOIN new "\n" new)
  if(gone OR new)
    set(${out} "${gone}\n--\n${new}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()
