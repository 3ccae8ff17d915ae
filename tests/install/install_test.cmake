# Installs the build folder twice into one prefix, as a user who reinstalls does, with a
# settings file in the build folder and the user's own settings in the prefix between the two
# installs. The install must bring no settings file and leave the user's one byte for byte; the
# programmer's udev rule must arrive under a name that udev runs before 73-seat-late.rules.
#   cmake -DBUILD_DIR=... -DOUTPUT_DIR=... -DRULES_DIR=... -DRULE_SOURCE=... -DSTAGE=...
#         -P install_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/install_support.cmake)
set(build_settings ${OUTPUT_DIR}/Pyrolan.ini)
set(user_settings "[DEVICE]\nchip=1\nLANGU=1\n; the user's own line\n")
set(failures "")

function(install_build)
  run_install(result output)
  if(NOT result EQUAL 0)
    if(made_build_settings)
      file(REMOVE ${build_settings})
    endif()
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
  endif()
endfunction()

# Every settings file below the staging folder, whatever the letter case of its name.
function(settings_files out)
  file(GLOB_RECURSE all LIST_DIRECTORIES false ${STAGE}/*)
  set(found "")
  foreach(path ${all})
    get_filename_component(name ${path} NAME)
    string(TOLOWER "${name}" name)
    if(name STREQUAL "pyrolan.ini")
      list(APPEND found ${path})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${STAGE})
# The build folder's settings file: a person's own one is used as it is and never touched;
# otherwise one is made for the test and removed at the end.
set(made_build_settings OFF)
if(NOT EXISTS ${build_settings})
  file(WRITE ${build_settings} "[DEVICE]\nLANGU=2\n; left in the build folder\n")
  set(made_build_settings ON)
endif()

install_build()
foreach(file Pyrolan Pyrolan.Dat)
  if(NOT EXISTS ${installed}/${file})
    fail("the first install brought no ${file}")
  endif()
endforeach()
settings_files(found)
if(found)
  fail("the first install brought a settings file: ${found}")
endif()

# The user's settings, then a later run of the program from the build folder.
file(WRITE ${installed}/Pyrolan.ini "${user_settings}")
if(made_build_settings)
  # A later time stamp too, as a run seconds later leaves: an install copies a file whose time
  # differs from the installed one's.
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
  file(WRITE ${build_settings} "[DEVICE]\nLANGU=3\n; written by a later run\n")
endif()
install_build()
file(READ ${installed}/Pyrolan.ini kept)
if(NOT kept STREQUAL user_settings)
  fail("the second install changed the user's settings file; it now holds:\n${kept}")
endif()
settings_files(found)
if(NOT found STREQUAL "${installed}/Pyrolan.ini")
  fail("settings files after the second install: ${found}")
endif()

# The udev rule: one file, named to run before the rule that grants "uaccess" devices to the
# logged-in user, and the same bytes as the source.
if(IS_ABSOLUTE "${RULES_DIR}")
  set(rules ${STAGE}${RULES_DIR})
else()
  set(rules ${installed}/${RULES_DIR})
endif()
file(GLOB installed_rules LIST_DIRECTORIES false ${rules}/*)
list(LENGTH installed_rules count)
if(NOT count EQUAL 1)
  fail("expected one rule file in ${rules}, found: ${installed_rules}")
else()
  get_filename_component(rule_name ${installed_rules} NAME)
  if(NOT rule_name MATCHES "^[0-9][0-9]-.*\\.rules$" OR NOT rule_name STRLESS "73-seat-late.rules")
    fail("the rule file ${rule_name} does not run before 73-seat-late.rules")
  endif()
  file(READ ${installed_rules} rule)
  file(READ ${RULE_SOURCE} source_rule)
  if(NOT rule STREQUAL source_rule)
    fail("the installed rule differs from ${RULE_SOURCE}")
  endif()
  # The one rule line: the programmer's USB device, readable and writable, tagged for the
  # logged-in user.
  string(REGEX MATCHALL "[^\n]*TAG\\+=\"uaccess\"[^\n]*" lines "${rule}")
  list(LENGTH lines line_count)
  if(NOT line_count EQUAL 1)
    fail("expected one rule line tagging uaccess, found ${line_count}")
  else()
    foreach(part [[SUBSYSTEM=="usb"]] [[ENV{DEVTYPE}=="usb_device"]] [[ATTR{idVendor}=="1fc8"]]
                 [[ATTR{idProduct}=="310b"]] [[MODE="0660"]])
      string(FIND "${lines}" "${part}" at)
      if(at LESS 0)
        fail("the rule line lacks ${part}: ${lines}")
      endif()
    endforeach()
  endif()
endif()

if(made_build_settings)
  file(REMOVE ${build_settings})
endif()
if(failures)
  message(FATAL_ERROR "install into ${STAGE}${prefix}:\n${failures}")
endif()
file(REMOVE_RECURSE ${STAGE})
message(STATUS "install: no settings file installed, the user's kept, rule ${rule_name}")
