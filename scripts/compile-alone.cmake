# Compiles alone, outside the unity batches, every file the file checks'
# lists name (scripts/allowlist.py reads them):
#   - a file the symbol check allows a call ("target/source.o | symbol |
#     reason" in scripts/file-symbol-allowlist.txt): the entry allows one
#     object, and in a batch the other files of the batch would make the same
#     call under its name;
#   - a file with a listed line that takes a number (the source check's
#     scripts/file-access-allowlist.txt): the symbol check leaves that
#     object's numbers to the listed lines, and in a batch a number taken in
#     another file of the batch would pass with them.
# scripts/check-file-symbols.sh fails a build whose batch holds one of them.
# The 43 files alone (180 compiles in place of 152) cost a fresh build on two
# cores about 30 s more (57 s more CPU, some 6 %).
#
# Included at the end of the top CMakeLists.txt, once every target is made.
# MOVRA_FILE_SYMBOL_ALLOWLIST and MOVRA_FILE_ACCESS_ALLOWLIST name other lists
# (the check's own test); file names in them are relative to the source tree.
find_program(MOVRA_PYTHON3 python3 REQUIRED)
if(NOT MOVRA_FILE_SYMBOL_ALLOWLIST)
  set(MOVRA_FILE_SYMBOL_ALLOWLIST ${CMAKE_SOURCE_DIR}/scripts/file-symbol-allowlist.txt)
endif()
if(NOT MOVRA_FILE_ACCESS_ALLOWLIST)
  set(MOVRA_FILE_ACCESS_ALLOWLIST ${CMAKE_SOURCE_DIR}/scripts/file-access-allowlist.txt)
endif()
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${MOVRA_FILE_SYMBOL_ALLOWLIST} ${MOVRA_FILE_ACCESS_ALLOWLIST}
  ${CMAKE_CURRENT_LIST_DIR}/allowlist.py ${CMAKE_CURRENT_LIST_DIR}/source_rules.py)
execute_process(
  COMMAND ${MOVRA_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/allowlist.py alone
    ${MOVRA_FILE_SYMBOL_ALLOWLIST} ${MOVRA_FILE_ACCESS_ALLOWLIST}
  OUTPUT_VARIABLE movra_alone_files RESULT_VARIABLE movra_alone_rc ERROR_VARIABLE movra_alone_err
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT movra_alone_rc EQUAL 0)
  message(FATAL_ERROR "the files the checks' lists name could not be read: ${movra_alone_err}")
endif()
string(REPLACE "\n" ";" movra_alone_files "${movra_alone_files}")

# Every folder that makes targets: a source property is the folder's own.
set(movra_alone_dirs ${CMAKE_SOURCE_DIR})
set(movra_alone_todo ${CMAKE_SOURCE_DIR})
while(movra_alone_todo)
  list(POP_FRONT movra_alone_todo movra_alone_dir)
  get_property(movra_alone_subs DIRECTORY ${movra_alone_dir} PROPERTY SUBDIRECTORIES)
  list(APPEND movra_alone_dirs ${movra_alone_subs})
  list(APPEND movra_alone_todo ${movra_alone_subs})
endwhile()
foreach(f IN LISTS movra_alone_files)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${f})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${f} DIRECTORY ${movra_alone_dirs}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endforeach()
