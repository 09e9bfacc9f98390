# panelcheck on the shipped demo setup and on its broken variant: the demo is clean (exit 0, no
# finding); the broken catalogue has each of its mistakes named.
#   cmake -DPANELCHECK=<exe> -DDEMO=<demo dir> -DBROKEN=<broken demo dir> -P PanelCheckDemo.cmake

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
foreach(expected model-without-section pan-gap verfile-too-long uneven-lists mispaired version-without-program)
  if(NOT expected IN_LIST codes)
    message(FATAL_ERROR "broken demo: '${expected}' not reported; findings: ${codes}")
  endif()
endforeach()
message(STATUS "broken demo findings: ${codes}")
