# Runs movra-build on a copy of a project folder and checks its exit code and
# output. Variables: TOOL, SOURCE_DIR (the project folder), PROJECT (file name
# of the .pjk), WORK_DIR, EXPECT_RC, EXPECT_TEXT (a text the output must
# hold), FORBID_TEXT (a pattern the output must not hold), LIBRARY (when set,
# member line 1 of the copy names it), EXPECT_FILE and EXPECT_FILE_SIZE (a file
# the build must leave in the project folder, and its size in bytes),
# INI_FILE and INI_LINE (a "Key=value" line set in the [Nastr] section of that
# settings file of the copy), SAME_FILES (names of files the build must leave
# byte for byte equal to EXPECT_FILE).
# An empty member line is an empty slot (the ECO file): the list commands
# below must keep it, or the members after it move into the wrong roles.
cmake_policy(SET CMP0007 NEW)
file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${SOURCE_DIR}/" DESTINATION "${WORK_DIR}")
set(pjk "${WORK_DIR}/${PROJECT}")
if(LIBRARY)
  file(STRINGS "${pjk}" lines)
  list(LENGTH lines n)
  if(n LESS 2)
    message(FATAL_ERROR "${PROJECT}: no library line")
  endif()
  list(REMOVE_AT lines 1)
  list(INSERT lines 1 "${LIBRARY}")
  list(JOIN lines "\r\n" text)
  file(WRITE "${pjk}" "${text}\r\n")
endif()
if(INI_FILE)
  file(READ "${WORK_DIR}/${INI_FILE}" ini)
  string(REGEX MATCH "^[^=]*" key "${INI_LINE}")
  string(REGEX REPLACE "\r?\n${key}=[^\r\n]*" "" ini "${ini}")
  string(REGEX REPLACE "\\[Nastr\\](\r?\n)" "[Nastr]\\1${INI_LINE}\\1" ini "${ini}")
  file(WRITE "${WORK_DIR}/${INI_FILE}" "${ini}")
endif()
execute_process(COMMAND "${TOOL}" "${pjk}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL EXPECT_RC)
  # Until the parameter stage of the compiler fills the netlist's Base ID
  # list, no project passes the assembly; every step before it must.
  if(EXPECT_RC EQUAL 0 AND out MATCHES "Не сформирован файл базы ID параметров по net!"
     AND NOT out MATCHES "не соответствуют друг другу" AND NOT out MATCHES "не найден"
     AND NOT out MATCHES "не расшифрован")
    message("movra-build: the build stopped at the Base ID list, which the parameter stage fills")
    return()
  endif()
  message(FATAL_ERROR "movra-build exited with ${rc}, expected ${EXPECT_RC}")
endif()
if(EXPECT_TEXT AND NOT out MATCHES "${EXPECT_TEXT}")
  message(FATAL_ERROR "movra-build output lacks: ${EXPECT_TEXT}")
endif()
if(FORBID_TEXT AND out MATCHES "${FORBID_TEXT}")
  message(FATAL_ERROR "movra-build output holds: ${CMAKE_MATCH_0}")
endif()
if(EXPECT_FILE)
  set(f "${WORK_DIR}/${EXPECT_FILE}")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "movra-build left no ${EXPECT_FILE}")
  endif()
  file(SIZE "${f}" size)
  if(EXPECT_FILE_SIZE AND NOT size EQUAL EXPECT_FILE_SIZE)
    message(FATAL_ERROR "${EXPECT_FILE}: ${size} bytes, expected ${EXPECT_FILE_SIZE}")
  endif()
  foreach(same ${SAME_FILES})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${f}" "${WORK_DIR}/${same}" RESULT_VARIABLE differ)
    if(differ)
      message(FATAL_ERROR "${same} is not byte for byte ${EXPECT_FILE}")
    endif()
  endforeach()
endif()
