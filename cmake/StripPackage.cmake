# SPDX-License-Identifier: MIT
# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the files about to be packed:
# strips every ELF program of its symbols and of the .comment and .note
# sections, as Debian's dh_strip does.
if(NOT CPACK_KIT_STRIP)
  message(FATAL_ERROR "no strip program (CMAKE_STRIP) was found at configure time")
endif()
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(_file IN LISTS _files)
  if(IS_SYMLINK "${_file}")
    continue()
  endif()
  file(READ "${_file}" _magic LIMIT 4 HEX)
  if(_magic STREQUAL "7f454c46")
    execute_process(
      COMMAND ${CPACK_KIT_STRIP} --remove-section=.comment --remove-section=.note "${_file}"
      RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "strip failed on ${_file}")
    endif()
  endif()
endforeach()
