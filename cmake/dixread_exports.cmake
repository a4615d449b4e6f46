# Writes the version script of the shared reader library (cmake -P, with
# NM, OBJECTS: the reader's own object files, OUTPUT). Exported: the C API
# and every function and object those files define, whatever its namespace,
# for the project's own programs, which load the library instead of holding
# a copy; local: all else, the index format and base code linked in with
# them too, which the programs carry themselves. The list is read from the
# objects, so a file the reader gains is covered without a list to keep.
execute_process(COMMAND ${NM} --defined-only --extern-only ${OBJECTS}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} cannot list ${OBJECTS}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
  # Strong definitions only: weak ones are inline code every user has.
  if(line MATCHES "^[0-9a-f]+ [TDBR] ([^ ]+)$")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(body)
foreach(name IN LISTS names)
  string(APPEND body "    ${name};\n")
endforeach()
file(WRITE ${OUTPUT}.new "{\n  global:\n    dix_*;\n${body}  local: *;\n};\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
