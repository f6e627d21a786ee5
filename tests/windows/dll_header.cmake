# What would make two links of the same sources differ, as objdump shows the
# DLL: no link time in the PE header or the export table, and no debug
# directory (whose entries carry a time and an id of their own).
#   cmake -DOBJDUMP=... -DDLL=... -P dll_header.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump -p ${DLL} failed")
endif()
string(REGEX MATCH "\nTime/Date\t+([^\n]*)" header "${dump}")
set(link_time "${CMAKE_MATCH_1}")
if(NOT link_time MATCHES "1970")
  message(FATAL_ERROR "the PE header carries a link time: ${link_time}")
endif()
string(REGEX MATCH "Export Flags[^\n]*\nTime/Date stamp[ \t]+([^\n]*)" exports "${dump}")
if(NOT CMAKE_MATCH_1 STREQUAL "0")
  message(FATAL_ERROR "the export table carries a time: '${CMAKE_MATCH_1}'")
endif()
string(REGEX MATCH "Entry 6 ([0-9a-f]+) ([0-9a-f]+) Debug Directory" debug "${dump}")
if(debug STREQUAL "" OR NOT debug MATCHES "^Entry 6 0+ 0+ ")
  message(FATAL_ERROR "the DLL has a debug directory: ${debug}")
endif()
message(STATUS "PE header time: ${link_time}; export table time 0; no debug directory")
