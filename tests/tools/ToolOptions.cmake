# The command line every tool shares: --help and -h, --version and -V, the other short options, an
# unknown option, a missing argument and "--", patterns and folders, each checked for its exit
# status and for what goes to which stream: a tool that fails writes its message to standard error
# and nothing but its results (a failed file's row) to standard output, which is never coloured
# when it is not a terminal. Runs the host build directly and a Windows build through RUNNER
# (wine), from the build folder, where "demo" is the demo setup and "demo-incoming" a program to
# add; under wine also "/?", the quote a backslash keeps, and paths written the Windows way.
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
  "verinfo|2|^{\"file\":\"--help\",\"readable\":false|^verinfo: [^\n]*--help: |-- --help"
  "panelcheck|0|^panelcheck ${VERSION} ||-V"
  "paneladd|0|^paneladd ${VERSION} ||-V"
  "verinfo|0|^verinfo ${VERSION} ||-V"
  "panelcheck|0|Versions +5 offered: 5 start their program\r?\nPrograms [^\n]*\r?\n\r?\n0 errors, 0 warnings: exit status 0\r?\n$||-q demo"
  "paneladd|0|^Program .*\n[+]FIRM2=V7.6\r?\n||-n demo demo-incoming/touchline_designer_76.exe --model \"TouchLine 7\" --firm V7.6 --copy"
  "panelcheck|3||^panelcheck: No folder [^\n]*nope\r?\n$|nope"
  "panelcheck|3|^{.*\"folder-missing\"|^panelcheck: No folder [^\n]*nope\r?\n$|--json nope"
  "paneladd|2||^paneladd: No folder [^\n]*nope\r?\nNothing was changed|nope demo-incoming/touchline_designer_76.exe --model M --firm F"
  "paneladd|2|^{.*\"folder-missing\"|^paneladd: No folder [^\n]*nope\r?\nNothing was changed|--json nope demo-incoming/touchline_designer_76.exe --model M --firm F"
  "verinfo|2|^{\"file\":\"nope.exe\",\"readable\":false[^\n]*}\r?\n$|^verinfo: [^\n]*nope.exe: |nope.exe"
  "verinfo|2|^FILE +COMPANY[^\n]*\r?\nnope.exe +- [^\n]*\r?\n$|^verinfo: [^\n]*nope.exe: |--table nope.exe"
  "verinfo|2||^verinfo: no file matches demo/panels/zz[*]\r?\n$|demo/panels/zz*"
  "verinfo|0|^FILE[^\n]*\r?\ndemo/panels.touchline_designer_74.exe [^\n]*\r?\ndemo/panels.touchline_designer_75.exe [^\n]*\r?\n$||--table demo/panels/T*.exe"
  "verinfo|0|^FILE[^\n]*\r?\ndemo/panels.copy_kp_configurator.exe [^\n]*\r?\ndemo/panels.kp500_studio.exe ||--table demo/panels"
  "paneladd|2||^paneladd: tool-options/[*].exe matches 2 programs:\r?\n  tool-options/a.exe\r?\n  tool-options/touchline_designer_76.exe\r?\n[^\n]*--from PLAN|demo tool-options/*.exe --model M --firm F"
  "paneladd|2||^paneladd: no program matches demo-incoming/zz[*]|demo demo-incoming/zz* --model M --firm F"
)
if(RUNNER)
  list(APPEND rows
    "panelcheck|0|^Usage: panelcheck||/?"
    "paneladd|0|^Usage: paneladd||/?"
    "verinfo|0|^Usage: verinfo||/?"
    "paneladd|2||^paneladd: the path demo\" demo-incoming[^\n]* holds a quote[^\n]*Write \"demo\" without the last backslash, or \"demo[\\][\\]\" with it doubled|'demo\" demo-incoming/touchline_designer_76.exe --model M --firm F'"
    "panelcheck|3||^panelcheck: the path demo\" holds a quote|demo\\\""
  )
endif()

# Two programs, for a pattern that matches both; in a folder of this test's own, since other tests
# read demo-incoming at the same time.
file(REMOVE_RECURSE ${WORKDIR}/tool-options)
file(MAKE_DIRECTORY ${WORKDIR}/tool-options)
file(COPY ${WORKDIR}/demo-incoming/touchline_designer_76.exe DESTINATION ${WORKDIR}/tool-options)
file(COPY_FILE ${WORKDIR}/demo-incoming/touchline_designer_76.exe ${WORKDIR}/tool-options/a.exe)
string(ASCII 27 escape)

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
  if("${out}" MATCHES "${escape}")
    string(APPEND problems " colours on standard output, which is no terminal;")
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
file(REMOVE_RECURSE ${WORKDIR}/tool-options)

# Paths written the Windows way reach the same folder: trailing dots and blanks, "..", "/" for "\",
# "\\?\" before the full path. Each gives the same summary and the same lines to add.
if(RUNNER)
  string(REPLACE "/" "\\" windowsWorkdir "Z:${WORKDIR}")
  function(run_tool out)
    execute_process(COMMAND ${RUNNER} ${ARGN} WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status OUTPUT_VARIABLE text
                    ERROR_VARIABLE err)
    set(${out} "${status}\n${text}${err}" PARENT_SCOPE)
  endfunction()
  function(without_paths text out)
    string(REGEX REPLACE "(^|\n)(Folder|Catalogue|Panels|Program|---|[+][+][+]) [^\n]*" "" text "${text}")
    string(REGEX REPLACE "\r" "" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
  endfunction()
  run_tool(reference ${PANELCHECK} -q demo)
  without_paths("${reference}" reference)
  run_tool(added ${PANELADD} -n demo demo-incoming/touchline_designer_76.exe --model "TouchLine 7" --firm V7.6 --copy)
  without_paths("${added}" added)
  foreach(folder "demo." "demo\\panels\\.." "demo. ." "${WORKDIR}/demo" "\\\\?\\${windowsWorkdir}\\demo")
    run_tool(result ${PANELCHECK} -q "${folder}")
    without_paths("${result}" result)
    if(NOT result STREQUAL reference)
      string(APPEND failures "panelcheck -q ${folder}: not as for demo:\n${result}\n--- demo:\n${reference}\n")
    endif()
    run_tool(result ${PANELADD} -n "${folder}" demo-incoming/touchline_designer_76.exe --model "TouchLine 7" --firm V7.6
             --copy)
    without_paths("${result}" result)
    if(NOT result STREQUAL added)
      string(APPEND failures "paneladd -n ${folder}: not as for demo:\n${result}\n--- demo:\n${added}\n")
    endif()
  endforeach()
  run_tool(shown ${PANELCHECK} -q "demo. .")
  string(REPLACE "\\" "\\\\" pattern "${windowsWorkdir}\\demo")
  if(NOT shown MATCHES "\nFolder +${pattern}\r?\n")
    string(APPEND failures "panelcheck -q \"demo. .\" does not name the folder ${windowsWorkdir}\\demo:\n${shown}\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH rows count)
message(STATUS "${count} command lines: exit status and streams as expected")
