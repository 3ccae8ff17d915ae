# Reinstalls over what a user may have left in the place of an installed file. A folder there,
# a link to one (inside or outside the prefix), a FIFO, a socket or a device node stops the
# install with a message naming the place and a non-zero exit, before it changes anything. A
# link to anything else (a file, a device, a FIFO), a dangling link or a loop of links is
# replaced by the shipped file and never read nor written through: what it points at stays as
# it was, and only a regular file in the database's place is kept in the backup when its bytes
# differ from the shipped ones. A backup name taken by a folder, a link or a special file is
# passed over, unopened. A file, a FIFO or a dangling link where the install puts a folder
# stops it too, before it changes anything. Nothing here may hang: an install that does is
# stopped and fails.
#   cmake -DBUILD_DIR=... -DOUTPUT_DIR=... -DRULES_DIR=... -DSTAGE=... -P install_taken_places_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install_support.cmake)
set(failures "")
set(outside ${STAGE}-outside)
file(READ ${OUTPUT_DIR}/Pyrolan.Dat shipped HEX)
set(database ${installed}/Pyrolan.Dat)
if(IS_ABSOLUTE "${RULES_DIR}")
  set(rule ${STAGE}${RULES_DIR}/70-pyrolan.rules)
else()
  set(rule ${installed}/${RULES_DIR}/70-pyrolan.rules)
endif()
get_filename_component(rule_folder ${rule} DIRECTORY)
set(edit "the user's chips\n")

# A folder of mode 700 holding one file.
function(make_folder dir)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/note "the user's own file\n")
  file(CHMOD ${dir} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# A file outside the prefix with the given bytes, mode 600 and a time long past, so that an
# install that wrote through a link to it would change it.
function(make_outside_file path text)
  file(WRITE ${path} "${text}")
  file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE)
  execute_process(COMMAND touch -d "2001-02-03 04:05:06" ${path})
endfunction()

# A socket at `path`, made by perl (its base, with Socket, is in every Debian system); bound
# by its name in its folder, as a socket's address holds at most 107 bytes.
function(make_socket path)
  get_filename_component(dir ${path} DIRECTORY)
  get_filename_component(name ${path} NAME)
  execute_process(COMMAND perl -MSocket -e
                          "socket(S, PF_UNIX, SOCK_STREAM, 0) && bind(S, pack_sockaddr_un(\$ARGV[0])) || die"
                          ${name}
                  WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${path})
    message(FATAL_ERROR "cannot make a socket at ${path} (${rc})")
  endif()
endfunction()

# A FIFO, a socket or a device node (one like /dev/null) at `path`.
function(make_special kind path)
  if(kind STREQUAL "FIFO")
    execute_process(COMMAND mkfifo ${path} RESULT_VARIABLE rc)
  elseif(kind STREQUAL "socket")
    make_socket(${path})
    set(rc 0)
  else()
    execute_process(COMMAND mknod ${path} c 1 3 RESULT_VARIABLE rc ERROR_QUIET)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot make a ${kind} at ${path}")
  endif()
endfunction()

# A device node can be made by root where the system lets it; links to devices are tried
# everywhere.
file(REMOVE_RECURSE ${outside})
file(MAKE_DIRECTORY ${outside})
execute_process(COMMAND mknod ${outside}/device c 1 3 RESULT_VARIABLE no_device OUTPUT_QUIET
                ERROR_QUIET)
set(specials FIFO socket)
if(no_device EQUAL 0)
  list(APPEND specials "device node")
else()
  message(STATUS "no device node made here: links to /dev/null stand for them")
endif()

# What stands in the place before the reinstall (the edited database, or an emptied one where
# a backup name is taken, in its own place unless the case puts something else there) | the
# place | refused, or the backup that must hold the database's bytes ("-": no backup).
set(cases
    "folder|${database}|refused"
    "link to a folder outside|${database}|refused"
    "link to a folder inside|${database}|refused"
    "folder|${installed}/Pyrolan|refused"
    "folder|${rule}|refused"
    "link to an edited file|${database}|-"
    "link to the shipped file|${database}|-"
    "link to the installed file|${installed}/Pyrolan|Pyrolan.Dat.bak"
    "link to the installed file|${rule}|Pyrolan.Dat.bak"
    "link to /dev/zero|${database}|-"
    "link to /dev/null|${installed}/Pyrolan|Pyrolan.Dat.bak"
    "link to /dev/null|${rule}|Pyrolan.Dat.bak"
    "link to a FIFO|${database}|-"
    "dangling link|${database}|-"
    "loop of links|${database}|-"
    "folder in the backup's name|${database}.bak|Pyrolan.Dat.bak.1"
    "link to /dev/zero in the backup's name|${database}.bak|Pyrolan.Dat.bak.1"
    "FIFO in the second backup's name|${database}.bak.1|Pyrolan.Dat.bak.2"
    "file where a folder goes|${rule_folder}|refused"
    "FIFO where a folder goes|${rule_folder}|refused"
    "dangling link where a folder goes|${rule_folder}|refused"
    "file where a folder goes|${installed}|refused")
foreach(special IN LISTS specials)
  foreach(place ${database} ${installed}/Pyrolan ${rule})
    list(APPEND cases "${special}|${place}|refused")
  endforeach()
  list(APPEND cases "${special} in the backup's name|${database}.bak|Pyrolan.Dat.bak.1")
endforeach()
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 kind)
  list(GET case 1 place)
  list(GET case 2 expected)
  set(what "${kind} at ${place}")

  file(REMOVE_RECURSE ${STAGE} ${outside})
  file(MAKE_DIRECTORY ${outside})
  run_install(result output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
  endif()
  # A FIFO or a device node in a backup's name is as long as an emptied database, which a
  # comparison that looks at lengths first would go on to open.
  set(database_bytes "${edit}")
  if(kind MATCHES "backup's name$")
    set(database_bytes "")
  endif()
  file(WRITE ${database} "${database_bytes}")
  if(kind STREQUAL "link to the installed file")
    # A copy of what the install put there, with its time, which CMake takes for a file up to
    # date.
    file(COPY_FILE ${place} ${outside}/copy)
    execute_process(COMMAND touch -r ${place} ${outside}/copy)
    file(CHMOD ${outside}/copy PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
  # The time of what the install put there, which CMake takes for a file up to date.
  execute_process(COMMAND touch -r ${place} ${outside}/time ERROR_QUIET)
  file(REMOVE_RECURSE ${place})
  # Backups that were there before the install, which it must leave as they are.
  set(earlier_backups "")
  string(REGEX REPLACE " in the (second )?backup's name$| where a folder goes$" "" thing
                       "${kind}")
  if(kind MATCHES "second backup's name$")
    file(WRITE ${database}.bak "an earlier edit\n")
    set(earlier_backups ${database}.bak)
  endif()
  if(thing STREQUAL "folder")
    make_folder(${place})
  elseif(thing STREQUAL "file")
    file(WRITE ${place} "the user's own file\n")
  elseif(thing IN_LIST specials)
    make_special(${thing} ${place})
    if(EXISTS ${outside}/time)
      execute_process(COMMAND touch -h -r ${outside}/time ${place})
    endif()
  elseif(thing STREQUAL "link to a folder outside")
    make_folder(${outside}/chips)
    file(CREATE_LINK ${outside}/chips ${place} SYMBOLIC)
  elseif(thing STREQUAL "link to a folder inside")
    make_folder(${installed}/chips)
    file(CREATE_LINK chips ${place} SYMBOLIC)
  elseif(thing STREQUAL "link to an edited file")
    make_outside_file(${outside}/chips.dat "${edit}")
    file(CREATE_LINK ${outside}/chips.dat ${place} SYMBOLIC)
  elseif(thing STREQUAL "link to the shipped file")
    # With the shipped file's time too, which CMake takes for a file up to date.
    file(COPY_FILE ${OUTPUT_DIR}/Pyrolan.Dat ${outside}/chips.dat)
    file(CHMOD ${outside}/chips.dat PERMISSIONS OWNER_READ OWNER_WRITE)
    execute_process(COMMAND touch -r ${OUTPUT_DIR}/Pyrolan.Dat ${outside}/chips.dat)
    file(CREATE_LINK ${outside}/chips.dat ${place} SYMBOLIC)
  elseif(thing STREQUAL "link to the installed file")
    file(CREATE_LINK ${outside}/copy ${place} SYMBOLIC)
  elseif(thing MATCHES "^link to (/dev/.*)$")
    file(CREATE_LINK ${CMAKE_MATCH_1} ${place} SYMBOLIC)
  elseif(thing STREQUAL "link to a FIFO")
    make_special(FIFO ${outside}/fifo)
    file(CREATE_LINK ${outside}/fifo ${place} SYMBOLIC)
  elseif(thing STREQUAL "dangling link")
    file(CREATE_LINK ${outside}/missing ${place} SYMBOLIC)
  elseif(thing STREQUAL "loop of links")
    file(CREATE_LINK ${place}.loop ${place} SYMBOLIC)
    file(CREATE_LINK ${place} ${place}.loop SYMBOLIC)
  else()
    message(FATAL_ERROR "no such case: ${kind}")
  endif()
  tree_state(before ${STAGE} ${outside})
  tree_state(outside_before ${outside})
  tree_state(place_before ${place})

  run_install(result output)
  tree_state(after ${STAGE} ${outside})
  tree_state(outside_after ${outside})
  if(expected STREQUAL "refused")
    if(result EQUAL 0)
      fail("${what}: the install reported success:\n${output}")
    endif()
    # The error, as CMake wraps it, names the place.
    set(named -1)
    string(FIND "${output}" "CMake Error" error)
    if(error GREATER -1)
      string(SUBSTRING "${output}" ${error} -1 said)
      string(REGEX REPLACE "[ \n]+" " " said "${said} ")
      string(FIND "${said}" " ${place} " named)
    endif()
    if(named LESS 0)
      fail("${what}: no error naming the place:\n${output}")
    endif()
    tree_changes("${before}" "${after}" changes)
    if(changes)
      fail("${what}: the refused install changed these paths (before, then after):\n${changes}")
    endif()
    continue()
  endif()

  if(NOT result EQUAL 0)
    fail("${what}: the install failed (${result}):\n${output}")
    continue()
  endif()
  if(kind MATCHES "backup's name$")
    # Passed over, as it was.
    tree_state(place_after ${place})
    tree_changes("${place_before}" "${place_after}" changes)
    if(changes)
      fail("${what}: the install changed it (before, then after):\n${changes}")
    endif()
  elseif(kind MATCHES "^link" AND (IS_SYMLINK ${place} OR NOT EXISTS ${place}))
    fail("${what}: ${place} is no file after the install")
  endif()
  if(IS_SYMLINK ${database} OR NOT EXISTS ${database})
    fail("${what}: ${database} is no file after the install")
  else()
    file(READ ${database} now HEX)
    if(NOT now STREQUAL shipped)
      fail("${what}: ${database} does not hold the shipped chip database")
    endif()
  endif()
  tree_changes("${outside_before}" "${outside_after}" changes)
  if(changes)
    fail("${what}: the install changed what lies outside the prefix (before, then after):\n${changes}")
  endif()
  file(GLOB backups LIST_DIRECTORIES false ${database}.bak*)
  if(kind MATCHES "backup's name$")
    list(REMOVE_ITEM backups ${place} ${earlier_backups})
  endif()
  foreach(backup IN LISTS earlier_backups)
    file(READ ${backup} kept)
    if(NOT kept STREQUAL "an earlier edit\n")
      fail("${what}: the earlier backup ${backup} holds other bytes")
    endif()
  endforeach()
  if(expected STREQUAL "-")
    if(backups)
      fail("${what}: a backup without an edit: ${backups}")
    endif()
  elseif(NOT backups STREQUAL "${installed}/${expected}")
    fail("${what}: backups ${backups}, not ${installed}/${expected}:\n${output}")
  else()
    file(READ ${backups} kept)
    if(NOT kept STREQUAL database_bytes)
      fail("${what}: ${backups} holds other bytes than the edit")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "reinstall over what stands in an installed file's place:\n${failures}")
endif()
file(REMOVE_RECURSE ${STAGE} ${outside})
list(LENGTH cases count)
message(STATUS "install: ${count} cases; folders and special files in a file's place refused, "
               "links replaced unread")
