# CPack's post-build step for the zip: CPack adds files in the order the file
# system lists them, so the archive is written again from the same staged
# files in name order. With SOURCE_DATE_EPOCH set every time of every entry
# is that date.
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  string(REGEX REPLACE "\\.zip$" "" top "${zip}")
  get_filename_component(top ${top} NAME)
  set(staged ${CPACK_TOPLEVEL_DIRECTORY})
  if(NOT IS_DIRECTORY ${staged}/${top})
    message(FATAL_ERROR "no staged files for ${zip} in ${staged}")
  endif()
  file(GLOB_RECURSE files RELATIVE ${staged} ${staged}/${top}/*)
  list(SORT files)
  file(REMOVE ${zip})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${files}
                  WORKING_DIRECTORY ${staged} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not write ${zip} again in name order")
  endif()
endforeach()
