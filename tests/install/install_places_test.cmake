# Installs with prefixes and staging folders (DESTDIR) given relative to the folder the install
# runs in or absolute, names with blanks among them, as `cmake --install` takes them: a relative
# prefix lies below that folder, and DESTDIR goes in front of the absolute prefix (so that a
# relative DESTDIR lies below that folder too). Each install must put its files where CMake
# does, every folder it makes with mode 755 under umask 077, and keep the user's edited chip
# database beside the shipped one when it installs again.
#
# Names with a ';' in them are taken whole, as CMake's own install rules take them.
#
# Every relative name, and every part of a name after a ';', begins with "proc/": an install
# that took it from the filesystem's root would meet /proc, where no one can make a folder, and
# fail there, so that this test never makes anything outside its own folder.
#   cmake -DBUILD_DIR=... -DOUTPUT_DIR=... -DRULES_DIR=... -DRULE_SOURCE=... -DSOURCE_DIR=...
#         -DSTAGE=... -P install_places_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_support.cmake)
set(failures "")
file(READ ${OUTPUT_DIR}/Pyrolan.Dat shipped HEX)

# The folder of a case: made anew with mode 750, which it must keep.
function(case_folder dir)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(CHMOD ${dir} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
endfunction()

# Every folder below `dir` has mode 755, `dir` itself 750, each file 644 but `program` (none
# when empty), which has 755.
function(expect_modes dir what program)
  paths_below("${dir}" paths)
  foreach(path IN LISTS dir paths)
    if(path STREQUAL dir)
      set(expected 750)
    elseif(IS_DIRECTORY "${path}" OR path STREQUAL program)
      set(expected 755)
    else()
      set(expected 644)
    endif()
    file_mode("${path}" mode)
    if(NOT mode STREQUAL expected)
      fail("${what}: ${path} has mode ${mode}, not ${expected}")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The fields of a case of the tables below, into the variables named: the case's text with
# "|" between its fields, a ';' in a field standing as "\;" in the table.
function(case_fields case)
  string(REPLACE ";" "\\;" case "${case}")
  string(REPLACE "|" ";" case "${case}")
  set(i 0)
  foreach(name IN LISTS ARGN)
    list(GET case ${i} field)
    set(${name} "${field}" PARENT_SCOPE)
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()

# The project's install, case by case: DESTDIR (none when empty) | prefix | the folder that
# must receive the program, "@" standing for the folder the install runs in.
set(cases
    "@/stage a|/opt/pyrolan a|@/stage a/opt/pyrolan a"
    "@/stage a|/|@/stage a"
    "@/stage a|proc/rel p|@/stage a@/proc/rel p"
    "proc/st age|/opt/pyrolan a|@/proc/st age/opt/pyrolan a"
    "proc/st age|proc/rel p|@/proc/st age@/proc/rel p"
    # "rel p" is made too, as mkdir walks the path.
    "|proc/rel p/../pyrolan|@/proc/pyrolan"
    "@/sta\;proc/ge|/opt/pyrolan a|@/sta\;proc/ge/opt/pyrolan a"
    "@/stage a|/opt/py\;proc/rolan|@/stage a/opt/py\;proc/rolan"
    "|proc/rel blank\;proc/semi|@/proc/rel blank\;proc/semi"
    "proc/st\;proc/age|proc/rel\;proc/p|@/proc/st\;proc/age@/proc/rel\;proc/p")
set(n 0)
foreach(case IN LISTS cases)
  math(EXPR n "${n} + 1")
  case_fields("${case}" destdir install_prefix expected)
  set(what "DESTDIR \"${destdir}\", prefix \"${install_prefix}\"")
  if(destdir STREQUAL "" AND IS_ABSOLUTE "${RULES_DIR}")
    message(STATUS "not tried without DESTDIR: the rule folder ${RULES_DIR} is absolute")
    continue()
  endif()
  set(workdir ${STAGE}/case-${n})
  case_folder(${workdir})
  string(REPLACE "@" "${workdir}" expected "${expected}")
  string(REPLACE "@" "${workdir}" destdir "${destdir}")
  if(IS_ABSOLUTE "${RULES_DIR}")
    set(rules "${destdir}${RULES_DIR}")
    if(NOT IS_ABSOLUTE "${rules}")
      set(rules "${workdir}/${rules}")
    endif()
  else()
    set(rules "${expected}/${RULES_DIR}")
  endif()

  run_install_of(${BUILD_DIR} ${workdir} "${destdir}" "${install_prefix}" result output)
  if(NOT result EQUAL 0)
    fail("${what}: the install failed (${result}):\n${output}")
    continue()
  endif()
  foreach(path "${expected}/Pyrolan" "${expected}/Pyrolan.Dat" "${rules}/70-pyrolan.rules")
    if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
      fail("${what}: no ${path}")
    endif()
  endforeach()
  expect_modes(${workdir} "${what}" "${expected}/Pyrolan")

  # The chip database edited in place, then the install again: the edit goes to the backup.
  file(WRITE "${expected}/Pyrolan.Dat" "the user's chips\n")
  run_install_of(${BUILD_DIR} ${workdir} "${destdir}" "${install_prefix}" result output)
  file(READ "${expected}/Pyrolan.Dat" now HEX)
  set(backup "${expected}/Pyrolan.Dat.bak")
  if(NOT result EQUAL 0 OR NOT now STREQUAL shipped OR NOT EXISTS "${backup}")
    fail("${what}: the install over an edited chip database (${result}) did not keep it in ${backup}:\n${output}")
  else()
    file(READ "${backup}" kept)
    if(NOT kept STREQUAL "the user's chips\n")
      fail("${what}: ${backup} holds other bytes than the edit")
    endif()
  endif()
endforeach()

# The udev rule's folder, absolute or relative to the prefix, installed by a stand-in project
# with the same folder step: rule folder | DESTDIR | prefix | the folder that must receive the
# rule.
set(cases
    "/etc/udev/rules.d|proc/st age|/opt/pyrolan|@/proc/st age/etc/udev/rules.d"
    "/etc/udev/rules.d|@/stage|proc/rel p|@/stage/etc/udev/rules.d"
    "udev rules/rules.d||proc/rel p|@/proc/rel p/udev rules/rules.d"
    "/etc/ud\;proc/ev/rules.d|@/stage|/opt/pyrolan|@/stage/etc/ud\;proc/ev/rules.d"
    "udev\;proc/rules||proc/rel p|@/proc/rel p/udev\;proc/rules")
set(fixture ${STAGE}/fixture)
file(MAKE_DIRECTORY ${fixture})
file(WRITE ${fixture}/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(RuleFolder NONE)
string(REPLACE ";" "\\;" rules_dir "${RULES}")
set(installed_files "${rules_dir}/70-pyrolan.rules")
install(CODE "set(PYROLAN_INSTALLED_FILES [==[${installed_files}]==])")
install(SCRIPT "${SOURCE_DIR}/cmake/install_folders.cmake")
install(FILES "${RULE_SOURCE}" DESTINATION "${RULES}")
]=])
foreach(case IN LISTS cases)
  math(EXPR n "${n} + 1")
  case_fields("${case}" rules_dir destdir install_prefix expected)
  set(what "rule folder \"${rules_dir}\", DESTDIR \"${destdir}\", prefix \"${install_prefix}\"")
  set(workdir ${STAGE}/case-${n})
  case_folder(${workdir})
  string(REPLACE "@" "${workdir}" expected "${expected}")
  string(REPLACE "@" "${workdir}" destdir "${destdir}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${STAGE}/fixture-${n}
                          "-DRULES=${rules_dir}" -DSOURCE_DIR=${SOURCE_DIR}
                          -DRULE_SOURCE=${RULE_SOURCE}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the stand-in project does not configure:\n${output}")
  endif()
  run_install_of(${STAGE}/fixture-${n} ${workdir} "${destdir}" "${install_prefix}" result output)
  if(NOT result EQUAL 0)
    fail("${what}: the install failed (${result}):\n${output}")
  elseif(NOT EXISTS "${expected}/70-pyrolan.rules")
    fail("${what}: no ${expected}/70-pyrolan.rules:\n${output}")
  endif()
  expect_modes(${workdir} "${what}" "")
endforeach()

if(failures)
  message(FATAL_ERROR "install with relative and absolute places:\n${failures}")
endif()
file(REMOVE_RECURSE ${STAGE})
message(STATUS "install: relative and absolute prefixes, staging and rule folders")
