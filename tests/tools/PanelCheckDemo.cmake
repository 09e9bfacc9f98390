# panelcheck on the shipped demo setup and on its broken variant: the demo is clean (exit 0, no
# finding); the broken catalogue has each of its mistakes named; the guide's samples are the output.
#   cmake -DPANELCHECK=<exe> -DDEMO=<demo dir> -DBROKEN=<broken demo dir> [-DGUIDE=<catalogue.md>]
#         -P PanelCheckDemo.cmake

cmake_minimum_required(VERSION 3.25)

function(findings_of folder out_status out_codes)
  execute_process(COMMAND ${PANELCHECK} --json ${folder}
                  OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE status)
  set(codes "")
  string(JSON count LENGTH "${report}" findings)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON code GET "${report}" findings ${i} code)
      list(APPEND codes ${code})
    endforeach()
  endif()
  list(REMOVE_DUPLICATES codes)
  list(SORT codes)
  set(${out_status} ${status} PARENT_SCOPE)
  set(${out_codes} "${codes}" PARENT_SCOPE)
endfunction()

findings_of(${DEMO} status codes)
if(NOT status EQUAL 0 OR NOT codes STREQUAL "")
  message(FATAL_ERROR "demo: exit ${status}, findings '${codes}'; expected a clean report")
endif()

findings_of(${BROKEN} status codes)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "broken demo: exit ${status}, expected 2 (errors)")
endif()
foreach(expected model-without-section pan-gap verfile-too-long uneven-lists mispaired version-without-program
                 version-unpaired unknown-key program-unused)
  if(NOT expected IN_LIST codes)
    message(FATAL_ERROR "broken demo: '${expected}' not reported; findings: ${codes}")
  endif()
endforeach()
message(STATUS "broken demo findings: ${codes}")

# The guide's samples of panelcheck on the demo are its real output: each "C:\...> panelcheck.exe ..."
# block of the guide, run here on the demo laid out as C:\Panels and the broken one as
# C:\Panels-broken, where a line "..." stands for the lines left out.
if(NOT GUIDE)
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../support/GuideSamples.cmake)
file(READ ${GUIDE} guide)
escape_list_characters(guide)
string(REGEX MATCHALL "```\nC:\\\\[^>\n]*> panelcheck\\.exe C:\\\\Panels[^\n]*\n[^`]*```" samples "${guide}")
list(LENGTH samples count)
if(count LESS 2)
  message(FATAL_ERROR "${GUIDE}: expected samples of panelcheck on the demo, found ${count}")
endif()
foreach(sample IN LISTS samples)
  string(REGEX REPLACE "^```\nC:\\\\[^>\n]*> panelcheck\\.exe ([^\n]*)\n.*" "\\1" command "${sample}")
  string(REGEX REPLACE "^```\n[^\n]*\n(.*)```$" "\\1" expected "${sample}")
  string(REPLACE "C:\\Panels-broken" "${BROKEN}" command "${command}")
  string(REPLACE "C:\\Panels" "${DEMO}" command "${command}")
  separate_arguments(arguments UNIX_COMMAND "${command}")
  execute_process(COMMAND ${PANELCHECK} ${arguments} OUTPUT_VARIABLE output RESULT_VARIABLE status)
  string(REPLACE "${BROKEN}/" "C:\\Panels-broken\\" output "${output}")
  string(REPLACE "${BROKEN}" "C:\\Panels-broken" output "${output}")
  string(REPLACE "${DEMO}/" "C:\\Panels\\" output "${output}")
  string(REPLACE "${DEMO}" "C:\\Panels" output "${output}")
  match_sample("${expected}" "${output}" missing)
  if(NOT missing STREQUAL "")
    message(FATAL_ERROR "${GUIDE}: the sample of 'panelcheck.exe ${command}' is not its output.\n"
                        "Sample part:\n${missing}\nOutput:\n${output}")
  endif()
endforeach()
message(STATUS "the guide's ${count} samples of panelcheck are its output")
