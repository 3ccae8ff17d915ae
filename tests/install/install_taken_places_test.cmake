# Reinstalls over what a user may have left in the place of an installed file. A folder there,
# or a link to one (inside or outside the prefix), stops the install with a message naming the
# place and a non-zero exit, before it changes anything. A link to a file, a dangling link or a
# loop of links is replaced by the shipped file and never written through: the file a link
# points at stays as it was, and when its bytes differ from the shipped database they are kept
# in the backup as an edited database's are. A folder in the backup's name is passed over.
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

# What stands in the place before the reinstall (the edited database in its own place unless
# the case puts something else there) | the place | refused, or the backup that must hold the
# edited bytes ("-": no backup).
set(cases
    "folder|${database}|refused"
    "link to a folder outside|${database}|refused"
    "link to a folder inside|${database}|refused"
    "folder|${installed}/Pyrolan|refused"
    "folder|${rule}|refused"
    "link to an edited file|${database}|Pyrolan.Dat.bak"
    "link to the shipped file|${database}|-"
    "link to the installed file|${installed}/Pyrolan|Pyrolan.Dat.bak"
    "link to the installed file|${rule}|Pyrolan.Dat.bak"
    "dangling link|${database}|-"
    "loop of links|${database}|-"
    "folder in the backup's name|${database}.bak|Pyrolan.Dat.bak.1")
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
  file(WRITE ${database} "${edit}")
  if(kind STREQUAL "link to the installed file")
    # A copy of what the install put there, with its time, which CMake takes for a file up to
    # date.
    file(COPY_FILE ${place} ${outside}/copy)
    execute_process(COMMAND touch -r ${place} ${outside}/copy)
    file(CHMOD ${outside}/copy PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
  file(REMOVE_RECURSE ${place})
  if(kind STREQUAL "folder" OR kind STREQUAL "folder in the backup's name")
    make_folder(${place})
  elseif(kind STREQUAL "link to a folder outside")
    make_folder(${outside}/chips)
    file(CREATE_LINK ${outside}/chips ${place} SYMBOLIC)
  elseif(kind STREQUAL "link to a folder inside")
    make_folder(${installed}/chips)
    file(CREATE_LINK chips ${place} SYMBOLIC)
  elseif(kind STREQUAL "link to an edited file")
    make_outside_file(${outside}/chips.dat "${edit}")
    file(CREATE_LINK ${outside}/chips.dat ${place} SYMBOLIC)
  elseif(kind STREQUAL "link to the shipped file")
    # With the shipped file's time too, which CMake takes for a file up to date.
    file(COPY_FILE ${OUTPUT_DIR}/Pyrolan.Dat ${outside}/chips.dat)
    file(CHMOD ${outside}/chips.dat PERMISSIONS OWNER_READ OWNER_WRITE)
    execute_process(COMMAND touch -r ${OUTPUT_DIR}/Pyrolan.Dat ${outside}/chips.dat)
    file(CREATE_LINK ${outside}/chips.dat ${place} SYMBOLIC)
  elseif(kind STREQUAL "link to the installed file")
    file(CREATE_LINK ${outside}/copy ${place} SYMBOLIC)
  elseif(kind STREQUAL "dangling link")
    file(CREATE_LINK ${outside}/missing ${place} SYMBOLIC)
  elseif(kind STREQUAL "loop of links")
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
  if(kind MATCHES "^link" AND (IS_SYMLINK ${place} OR NOT EXISTS ${place}))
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
  if(expected STREQUAL "-")
    if(backups)
      fail("${what}: a backup without an edit: ${backups}")
    endif()
  elseif(NOT backups STREQUAL "${installed}/${expected}")
    fail("${what}: backups ${backups}, not ${installed}/${expected}:\n${output}")
  else()
    file(READ ${backups} kept)
    if(NOT kept STREQUAL edit)
      fail("${what}: ${backups} holds other bytes than the edit")
    endif()
  endif()
  if(kind STREQUAL "folder in the backup's name")
    tree_state(place_after ${place})
    tree_changes("${place_before}" "${place_after}" changes)
    if(changes)
      fail("${what}: the install changed the folder (before, then after):\n${changes}")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "reinstall over what stands in an installed file's place:\n${failures}")
endif()
file(REMOVE_RECURSE ${STAGE} ${outside})
message(STATUS "install: folders in a file's place refused, links replaced, never written through")
