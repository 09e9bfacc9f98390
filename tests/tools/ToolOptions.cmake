# The command line every tool shares: --help and -h, --version, an unknown option, a missing
# argument and "--", each checked for its exit status and for what goes to which stream. Runs the
# host build directly and a Windows build through RUNNER (wine), from the build folder, where
# "demo" is the demo setup.
#   cmake -DPANELCHECK=<exe> -DPANELADD=<exe> -DVERINFO=<exe> -DVERSION=<a.b.c.d> [-DRUNNER=<wine-run>]
#         -DWORKDIR=<build folder> -P ToolOptions.cmake
cmake_minimum_required(VERSION 3.25)

string(REPLACE "." "\\." VERSION "${VERSION}")
# tool | exit status | standard output matches ("" = empty) | standard error matches ("" = empty) | arguments
set(rows
  "panelcheck|0|^Usage: panelcheck||--help"
  "panelcheck|0|^Usage: panelcheck||-h"
  "panelcheck|0|^panelcheck ${VERSION} ||--version"
  "panelcheck|3||^panelcheck: unknown option --frobnicate\r?\nTry 'panelcheck --help'|--frobnicate"
  "panelcheck|3||^panelcheck: one folder only.*Try 'panelcheck --help'|demo demo"
  "panelcheck|0|Models and versions||-- demo"
  "paneladd|0|^Usage: paneladd||--help"
  "paneladd|0|^Usage: paneladd||-h"
  "paneladd|0|^paneladd ${VERSION} ||--version"
  "paneladd|2||^paneladd: unknown option --frobnicate\r?\nTry 'paneladd --help'|--frobnicate"
  "paneladd|2||^paneladd: --model needs a model name\r?\nTry 'paneladd --help'|demo x.exe --firm F --model"
  "paneladd|2||^paneladd: give the launcher's FOLDER.*Try 'paneladd --help'|--model M --firm F"
  "paneladd|2||^paneladd: .*--version|--model M --firm F demo -- --version"
  "verinfo|0|^Usage: verinfo||--help"
  "verinfo|0|^Usage: verinfo||-h"
  "verinfo|0|^verinfo ${VERSION} ||--version"
  "verinfo|2||^verinfo: unknown option --frobnicate\r?\nTry 'verinfo --help'|--frobnicate"
  "verinfo|2||^verinfo: give one or more FILEs.*Try 'verinfo --help'|--table"
  "verinfo|2|^{\"file\":\"--help\",\"readable\":false|^verinfo: --help: |-- --help"
)

set(failures "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 tool)
  list(GET fields 1 expected)
  list(GET fields 2 outPattern)
  list(GET fields 3 errPattern)
  list(GET fields 4 arguments)
  string(TOUPPER ${tool} program)
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  execute_process(COMMAND ${RUNNER} ${${program}} ${arguments} WORKING_DIRECTORY ${WORKDIR}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(problems "")
  if(NOT status STREQUAL expected)
    string(APPEND problems " exit ${status}, expected ${expected};")
  endif()
  foreach(stream out err)
    if("${${stream}Pattern}" STREQUAL "")
      if(NOT "${${stream}}" STREQUAL "")
        string(APPEND problems " std${stream} should be empty;")
      endif()
    elseif(NOT "${${stream}}" MATCHES "${${stream}Pattern}")
      string(APPEND problems " std${stream} does not match '${${stream}Pattern}';")
    endif()
  endforeach()
  if(problems)
    string(APPEND failures "${tool} ${arguments}:${problems}\n  stdout: ${out}\n  stderr: ${err}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH rows count)
message(STATUS "${count} command lines: exit status and streams as expected")
