# What the install tests share: installing the build folder into a staging folder (DESTDIR),
# so that no test writes to the system whatever the rule folder is, under the strict umask
# of an install by root on a hardened desktop.
#   BUILD_DIR: the build folder; STAGE: the staging folder of the test.
set(prefix /opt/pyrolan)
set(installed ${STAGE}${prefix})

# Runs `cmake --install` of BUILD_DIR into STAGE under umask 077; its exit code and its
# output (both streams) go into the variables named.
function(run_install result_var output_var)
  # DESTDIR also stages a rule folder given as an absolute path.
  execute_process(COMMAND sh -c "umask 077 && exec \"$@\"" sh
                          ${CMAKE_COMMAND} -E env DESTDIR=${STAGE}
                          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

# The permission bits of a path, in octal as `stat` prints them (755).
function(file_mode path out)
  execute_process(COMMAND stat -c %a ${path} OUTPUT_VARIABLE mode
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(${out} "${mode}" PARENT_SCOPE)
endfunction()

macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()
