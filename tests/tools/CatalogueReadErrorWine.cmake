# The Windows build under wine: a catalogue held open by another program without sharing.
# panelcheck and paneladd name the sharing violation in the same words and say to close the other
# program; verinfo says the same for a program held open that way, through version.dll and
# through the portable reader.
#   cmake -DPANELCHECK=<exe> -DPANELADD=<exe> -DVERINFO=<exe> -DHOLD_OPEN=<exe> -DRUNNER=<wine-run>
#         -DPROGRAMS=<fixture dir> -DWORK=<dir> -P CatalogueReadErrorWine.cmake
cmake_minimum_required(VERSION 3.25)
set(advice "Another program has the file open: close it and try again.")

function(windows_path path out)
  string(REPLACE "/" "\\" path "Z:${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

set(folder ${WORK}/launcher)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${folder}/panels)
file(WRITE ${folder}/Panel.ini "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n")
file(COPY ${PROGRAMS}/cfg21.exe DESTINATION ${folder}/panels)
file(COPY ${PROGRAMS}/cfg30.exe DESTINATION ${WORK})
foreach(name folder PANELCHECK PANELADD VERINFO HOLD_OPEN)
  windows_path(${${name}} win_${name})
endforeach()
windows_path(${folder}/Panel.ini catalogue)
windows_path(${WORK}/cfg30.exe incoming)
windows_path(${folder}/panels/cfg21.exe program)

# Runs `ARGN` while hold_open keeps `held` open without sharing; sets `out` and `status`.
function(run_holding held)
  execute_process(COMMAND ${RUNNER} ${win_HOLD_OPEN} ${held} none ${ARGN}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  set(out "${output}" PARENT_SCOPE)
  set(status "${result}" PARENT_SCOPE)
  set(err "${errors}" PARENT_SCOPE)
endfunction()

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: got '${actual}', expected '${expected}'\n${out}\n${err}")
  endif()
endfunction()

# The system's words for the sharing violation, then the advice.
function(expect_told what message prefix)
  string(LENGTH "${prefix}" length)
  string(SUBSTRING "${message}" 0 ${length} start)
  expect("${what}: the message starts" "${start}" "${prefix}")
  string(SUBSTRING "${message}" ${length} -1 rest)
  string(FIND "${rest}" " ${advice}" at)
  if(at LESS 1)
    message(FATAL_ERROR "${what}: no words for the reason, or no advice to close the other program: '${message}'")
  endif()
  string(LENGTH "${rest}" restLength)
  string(LENGTH " ${advice}" adviceLength)
  math(EXPR end "${at} + ${adviceLength}")
  expect("${what}: the advice ends the message" "${end}" "${restLength}")
endfunction()

run_holding(${catalogue} ${win_PANELCHECK} --json ${win_folder})
expect("panelcheck: exit status" "${status}" 2)
string(JSON code GET "${out}" findings 0 code)
expect("panelcheck: finding" "${code}" catalogue-unreadable)
string(JSON checkMessage GET "${out}" findings 0 message)
expect_told(panelcheck "${checkMessage}" "The catalogue cannot be read: Unable to read ${catalogue}: ")

run_holding(${catalogue} ${win_PANELADD} ${win_folder} ${incoming} --model Alpha --firm 3.0 --json)
expect("paneladd: exit status" "${status}" 2)
string(JSON code GET "${out}" code)
expect("paneladd: code" "${code}" catalogue-unreadable)
string(JSON addMessage GET "${out}" message)
expect("paneladd says what panelcheck says" "${addMessage}" "${checkMessage}")
file(READ ${folder}/Panel.ini after)
string(FIND "${after}" "FIRM1" added)
expect("paneladd wrote nothing" "${added}" -1)

# What version.dll and the portable reader say, after the catalogue's own words for the reason.
string(LENGTH "The catalogue cannot be read: Unable to read ${catalogue}: " wordsAt)
string(SUBSTRING "${checkMessage}" ${wordsAt} -1 catalogueWhy)
foreach(reader "" --portable)
  run_holding(${program} ${win_VERINFO} ${reader} ${program})
  expect("verinfo ${reader}: exit status" "${status}" 2)
  string(JSON error GET "${out}" error)
  expect_told("verinfo ${reader}" "${error}" "")
  expect("verinfo ${reader} says what the catalogue's readers say" "${error}" "${catalogueWhy}")
endforeach()
message(STATUS "a file held open without sharing, told by all three tools: ${checkMessage}")
