# udev's own check of the programmer's rule file, where this machine's udevadm has one
# (`udevadm verify`, systemd 254 and later); elsewhere the test is skipped with the reason.
#   cmake -DRULE_SOURCE=... -P udev_rule_syntax_test.cmake
find_program(UDEVADM udevadm PATHS /usr/bin /bin /sbin /usr/sbin)
if(NOT UDEVADM)
  message("Skipped: no udevadm on this machine to check ${RULE_SOURCE}")
  return()
endif()
execute_process(COMMAND ${UDEVADM} verify --help RESULT_VARIABLE has_verify
                OUTPUT_QUIET ERROR_QUIET)
if(NOT has_verify EQUAL 0)
  execute_process(COMMAND ${UDEVADM} --version OUTPUT_VARIABLE version
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  message("Skipped: this machine's udevadm (systemd ${version}) has no verify command "
          "to check ${RULE_SOURCE}")
  return()
endif()
# Names are not resolved: the rule names no user or group, and the check must not depend on
# the machine's accounts.
execute_process(COMMAND ${UDEVADM} verify --resolve-names=never ${RULE_SOURCE}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "udevadm verify rejects ${RULE_SOURCE}:\n${output}")
endif()
message(STATUS "udevadm verify: ${RULE_SOURCE} is a valid rule file")
