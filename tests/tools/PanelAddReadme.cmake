# The README's example of paneladd, on a copy of the demo: the new version is added, and
# panelcheck then reports the folder clean with the new version served by the new program.
#   cmake -DPANELADD=<exe> -DPANELCHECK=<exe> -DDEMO=<demo dir> -DINCOMING=<dir> -DREADME=<README.md>
#         -DWORK=<dir> -P PanelAddReadme.cmake
cmake_minimum_required(VERSION 3.25)

set(arguments --model "TouchLine 7" --firm V7.6 --copy)
file(READ ${README} readme)
foreach(text "demo-incoming/touchline_designer_76.exe --model \"TouchLine 7\" --firm V7.6 --copy" "panelcheck /tmp/demo")
  string(FIND "${readme}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md no longer shows '${text}': keep this test and the README's example together")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${DEMO}/ DESTINATION ${WORK}/demo)
execute_process(COMMAND ${PANELADD} ${WORK}/demo ${INCOMING}/touchline_designer_76.exe ${arguments}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "paneladd: exit ${status}\n${out}${err}")
endif()
execute_process(COMMAND ${PANELCHECK} --json ${WORK}/demo OUTPUT_VARIABLE report RESULT_VARIABLE status)
string(JSON findings LENGTH "${report}" findings)
if(NOT status EQUAL 0 OR NOT findings EQUAL 0)
  message(FATAL_ERROR "panelcheck after the README's paneladd: exit ${status}, ${findings} findings\n${report}")
endif()
string(JSON label GET "${report}" models 0 versions 2 label)
string(JSON program GET "${report}" models 0 versions 2 program)
if(NOT label STREQUAL "V7.6" OR NOT program STREQUAL "touchline_designer_76.exe")
  message(FATAL_ERROR "TouchLine 7: third version '${label}' served by '${program}'")
endif()
message(STATUS "README example: V7.6 added and served by touchline_designer_76.exe; panelcheck clean")
