# The release archive as a new installer meets it, with the archive's own 32-bit programs under
# wine: its sample site's launcher starts a stand-in program (sample_run_driver), and every example
# command of the guide, typed in cmd.exe in the folder its prompt names (the guide's
# C:\PanelLauncher-<version> being the unpacked folder), does what the guide shows.
#   cmake -DDIST=<dist> -DVERSION=<a.b.c.d> -DRUNNER=<wine-run> -DDRIVER=<sample_run_driver.exe>
#         -DWORK=<dir> [-DSHOT=<png>] -P ReleaseSample.cmake
set(name PanelLauncher-${VERSION})
if(NOT EXISTS ${DIST}/${name}.zip)
  message(FATAL_ERROR "no release archive ${DIST}/${name}.zip: run scripts/package first")
endif()
file(REMOVE_RECURSE ${WORK})
file(ARCHIVE_EXTRACT INPUT ${DIST}/${name}.zip DESTINATION ${WORK}/opened)
set(release ${WORK}/opened/${name})
file(MAKE_DIRECTORY ${WORK}/elsewhere)
if(NOT SHOT)
  set(SHOT ${WORK}/stand-in.png)
endif()

# The sample works as it stands: its launcher, started from another folder, starts a stand-in.
execute_process(COMMAND ${RUNNER} ${DRIVER} ${release}/sample ${WORK}/elsewhere ${SHOT}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "sample_run_driver:\n${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the sample's launcher did not start its stand-in as expected (exit ${status})")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../support/GuideSamples.cmake)

string(REPLACE "/" "\\" here "Z:${release}")

# One command as cmd.exe runs it from a batch file in `folder` (its words as typed), and its exit
# status. The guide's C:\PanelLauncher-<version> is the folder the zip was unpacked in.
function(run_in_cmd folder command out_output out_status)
  restore_list_characters(command)
  string(REPLACE "C:\\${name}" "${here}" folder "${folder}")
  file(WRITE ${WORK}/step.bat "@cd /d \"${folder}\"\r\n@${command}\r\n@exit /b %ERRORLEVEL%\r\n")
  string(REPLACE "/" "\\" batch "Z:${WORK}/step.bat")
  execute_process(COMMAND ${RUNNER} cmd /c ${batch} WORKING_DIRECTORY ${release}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(APPEND output "${errors}")
  string(REPLACE "\r\n" "\n" output "${output}")
  string(REPLACE "${here}" "C:\\${name}" output "${output}")
  set(${out_output} "${output}" PARENT_SCOPE)
  set(${out_status} "${status}" PARENT_SCOPE)
endfunction()

# A command of the guide and the lines the guide shows after it. For the release's tools the output
# is those lines (a line "..." stands for lines left out), and the exit status the one they name
# ("exit status N"). The quick start's commands, and the system's commands (mkdir, copy, xcopy)
# anywhere, must succeed; the system's words differ between Windows and wine, so they are not
# compared.
function(expect_step folder command expected quickStart)
  run_in_cmd("${folder}" "${command}" output status)
  set(tool FALSE)
  if(command MATCHES "^(panelcheck|paneladd|verinfo)\\.exe( |$)")
    set(tool TRUE)
  endif()
  set(wantedStatus "")
  if(expected MATCHES "exit status ([0-9]+)")
    set(wantedStatus ${CMAKE_MATCH_1})
  elseif(NOT tool OR quickStart)
    set(wantedStatus 0)
  endif()
  if(NOT wantedStatus STREQUAL "" AND NOT status EQUAL wantedStatus)
    message(FATAL_ERROR "'${command}' in ${folder}: exit status ${status}, the guide shows ${wantedStatus}\n${output}")
  endif()
  if(NOT tool)
    return()
  endif()
  match_sample("${expected}" "${output}" missing WHOLE)
  if(NOT missing STREQUAL "")
    message(FATAL_ERROR "the guide's '${command}' in ${folder} does not show its output.\nGuide:\n${missing}\nOutput:\n${output}")
  endif()
endfunction()

file(READ ${release}/catalogue-guide.md guide)
escape_list_characters(guide)
if(NOT guide MATCHES "^# [^\n]*\n\n## Quick start\n(.*)$")
  message(FATAL_ERROR "catalogue-guide.md does not open with its quick start")
endif()
set(afterHeading "${CMAKE_MATCH_1}")
string(FIND "${afterHeading}" "\n## " quickStartLength)
string(SUBSTRING "${afterHeading}" 0 ${quickStartLength} quickStart)
string(SUBSTRING "${afterHeading}" ${quickStartLength} -1 others)

# The folders the examples make: gone before they start (the wine prefix outlives a run).
run_in_cmd("C:\\" "for %%f in (Site Panels Panels-broken Incoming) do @if exist C:\\%%f rmdir /s /q C:\\%%f" ignored ignored)

# Each "C:\...> command" line of the examples in `text` and the lines after it, in order.
function(expect_examples text isQuickStart out_count)
  string(REGEX MATCHALL "```\n[^`]*```" blocks "${text}")
  set(steps 0)
  foreach(block IN LISTS blocks)
    string(REGEX REPLACE "^```\n(.*)\n```$" "\\1" body "${block}")
    string(REPLACE "\n" ";" lines "${body}")
    set(command "")
    set(expected "")
    foreach(line IN LISTS lines ITEMS "C:\\> ")
      if(NOT line MATCHES "^(C:\\\\[^>]*)> (.*)$")
        string(APPEND expected "${line}\n")
        continue()
      endif()
      set(nextFolder "${CMAKE_MATCH_1}")
      set(nextCommand "${CMAKE_MATCH_2}")
      if(NOT command STREQUAL "")
        expect_step("${folder}" "${command}" "${expected}" ${isQuickStart})
        math(EXPR steps "${steps} + 1")
      endif()
      set(folder "${nextFolder}")
      set(command "${nextCommand}")
      set(expected "")
    endforeach()
  endforeach()
  set(${out_count} ${steps} PARENT_SCOPE)
endfunction()
expect_examples("${quickStart}" TRUE quickStartSteps)
if(quickStartSteps LESS 5)
  message(FATAL_ERROR "catalogue-guide.md: ${quickStartSteps} quick-start commands, expected a site made from scratch")
endif()
expect_examples("${others}" FALSE otherSteps)
message(STATUS "${name}.zip: the sample's launcher starts its stand-in; the guide's ${quickStartSteps} quick-start "
               "commands and ${otherSteps} other examples do as shown")
