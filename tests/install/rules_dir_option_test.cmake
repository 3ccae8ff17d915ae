# A rule folder option that names no folder (empty, or blanks only) stops the configure step
# with a message that names the option and what it takes, before anything is generated.
#   cmake -DSOURCE_DIR=... -DSTAGE=... -DGENERATOR=... -DMAKE_PROGRAM=... -DCXX=... -DCC=...
#         -P rules_dir_option_test.cmake
set(index 0)
foreach(value IN ITEMS "" " " "\t  ")
  math(EXPR index "${index} + 1")
  set(build ${STAGE}/build-${index})
  file(REMOVE_RECURSE ${build})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
                          -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX}
                          -DCMAKE_C_COMPILER=${CC} "-DPYROLAN_UDEV_RULES_DIR=${value}"
                  TIMEOUT 120 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "the rule folder \"${value}\" was taken:\n${output}")
  endif()
  if(NOT output MATCHES "PYROLAN_UDEV_RULES_DIR names no folder" OR
     NOT output MATCHES "/etc/udev/rules.d")
    message(FATAL_ERROR "the rule folder \"${value}\" stopped the configure step without "
                        "naming the option:\n${output}")
  endif()
  if(EXISTS ${build}/build.ninja OR EXISTS ${build}/Makefile)
    message(FATAL_ERROR "the rule folder \"${value}\" left a generated build in ${build}")
  endif()
  file(REMOVE_RECURSE ${build})
  message(STATUS "the rule folder \"${value}\" is refused, naming the option")
endforeach()
if(NOT index EQUAL 3)
  message(FATAL_ERROR "${index} values tried, not 3")
endif()
