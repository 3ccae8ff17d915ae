# Reinstalls over a chip database that the user changed in the install folder, as the chip
# database editor saves it there: the install brings the shipped database, keeps the user's
# bytes beside it in a backup that no later install overwrites, and says where.
#   cmake -DBUILD_DIR=... -DOUTPUT_DIR=... -DSTAGE=... -P install_database_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/install_support.cmake)
set(failures "")
set(database ${installed}/Pyrolan.Dat)
file(READ ${OUTPUT_DIR}/Pyrolan.Dat shipped HEX)
string(LENGTH "${shipped}" digits)
if(digits LESS 272)
  message(FATAL_ERROR "the shipped chip database holds fewer than two records")
endif()

function(install_build out)
  run_install(result output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# The file at source with the byte at offset replaced by the one given in octal, written to path;
# its hex digits go into the variable named.
function(edited_copy source path offset octal out)
  file(COPY_FILE ${source} ${path})
  execute_process(COMMAND sh -c "printf '\\${octal}' | dd of='${path}' bs=1 seek=${offset} conv=notrunc status=none"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot change ${path}")
  endif()
  file(READ ${path} hex HEX)
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

function(expect_bytes path hex what)
  if(NOT EXISTS ${path})
    fail("${what}: no ${path}")
    set(failures "${failures}" PARENT_SCOPE)
    return()
  endif()
  file(READ ${path} found HEX)
  if(NOT found STREQUAL hex)
    fail("${what}: ${path} holds other bytes")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Two edits of the shipped file: the second record renamed (its first name byte) and the first
# record given another capacity (its low byte).
string(SUBSTRING "${shipped}" 136 2 name_byte)
string(SUBSTRING "${shipped}" 104 2 capacity_byte)
set(other_name 172) # z
if(name_byte STREQUAL "7a")
  set(other_name 171) # y
endif()
set(other_capacity 001)
if(capacity_byte STREQUAL "01")
  set(other_capacity 002)
endif()
set(edits ${STAGE}-edits)
file(REMOVE_RECURSE ${edits})
file(MAKE_DIRECTORY ${edits})
edited_copy(${OUTPUT_DIR}/Pyrolan.Dat ${edits}/renamed 68 ${other_name} renamed)
edited_copy(${OUTPUT_DIR}/Pyrolan.Dat ${edits}/capacity 52 ${other_capacity} capacity)
if(renamed STREQUAL shipped OR capacity STREQUAL shipped OR renamed STREQUAL capacity)
  message(FATAL_ERROR "the edited copies of the chip database are not edited")
endif()

file(REMOVE_RECURSE ${STAGE})
install_build(output)
expect_bytes(${database} "${shipped}" "first install")

# An install over the shipped bytes keeps no copy and says nothing of one.
install_build(output)
file(GLOB backups ${database}.bak*)
if(backups OR output MATCHES "Kept")
  fail("an install over the unchanged database made a backup: ${backups}\n${output}")
endif()

# The installed database replaced by an edit, then an install: the shipped bytes must be
# installed and the edit's bytes be in the backup named, which the output names too.
function(reinstall_over edit backup)
  file(COPY_FILE ${edits}/${edit} ${database})
  install_build(output)
  expect_bytes(${database} "${shipped}" "the install over the ${edit} edit")
  file(READ ${edits}/${edit} edited HEX)
  expect_bytes(${database}.${backup} "${edited}" "the ${edit} edit")
  string(FIND "${output}" "${database}.${backup}\n" said)
  if(said LESS 0)
    fail("the install output does not name ${database}.${backup}:\n${output}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The user renames a chip: Pyrolan.Dat.bak. Then another edit: the first backup stays, the
# second goes to Pyrolan.Dat.bak.1. Then the first edit once more: its backup serves again.
reinstall_over(renamed bak)
reinstall_over(capacity bak.1)
expect_bytes(${database}.bak "${renamed}" "the first edit, after the second one")
reinstall_over(renamed bak)
file(GLOB backups ${database}.bak*)
list(LENGTH backups count)
if(NOT count EQUAL 2)
  fail("the same edit again made another backup: ${backups}")
endif()

if(failures)
  message(FATAL_ERROR "reinstall over an edited chip database in ${installed}:\n${failures}")
endif()
file(REMOVE_RECURSE ${STAGE} ${edits})
message(STATUS "install: the user's chip databases kept beside the shipped one")
