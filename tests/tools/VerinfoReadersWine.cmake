# The Windows build of verinfo reads through version.dll, and with --portable through our own PE
# reader. Under wine the two differ on a program named like one of wine's own built-in programs
# (docs/platform.md): version.dll finds no block in view.exe, our reader finds the one it holds.
# A --portable that is taken but not followed reads like version.dll and fails here.
#   cmake -DVERINFO=<exe> -DRUNNER=<wine-run> -DPROGRAMS=<fixture dir> -DWORK=<dir> -P VerinfoReadersWine.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY_FILE ${PROGRAMS}/cfg21.exe ${WORK}/view.exe)
file(COPY_FILE ${PROGRAMS}/cfg21.exe ${WORK}/cfg21.exe)

function(windows_path path out)
  string(REPLACE "/" "\\" path "Z:${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
windows_path(${VERINFO} verinfo)
windows_path(${WORK}/view.exe view)
windows_path(${WORK}/cfg21.exe plain)

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: got '${actual}', expected '${expected}'\n${out}${err}")
  endif()
endfunction()

# reader | exit status | view.exe: versionBlock, companyName | cfg21.exe (the same program): versionBlock
foreach(row "version.dll||1|OFF||ON" "portable|--portable|0|ON|Korvel Ostrane|ON")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 option)
  list(GET row 2 expectedStatus)
  list(GET row 3 expectedBlock)
  list(GET row 4 expectedCompany)
  list(GET row 5 expectedPlain)
  execute_process(COMMAND ${RUNNER} ${verinfo} ${option} ${view} ${plain}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  string(REPLACE "\r" "" out "${out}")
  string(REGEX REPLACE "\n$" "" lines "${out}")
  string(REPLACE "\n" ";" lines "${lines}")
  list(GET lines 0 viewLine)
  list(GET lines 1 plainLine)
  expect("${name}: exit status" "${status}" "${expectedStatus}")
  string(JSON block GET "${viewLine}" versionBlock)
  expect("${name}: view.exe has a block" "${block}" "${expectedBlock}")
  string(JSON company GET "${viewLine}" companyName)
  expect("${name}: view.exe's CompanyName" "${company}" "${expectedCompany}")
  string(JSON block GET "${plainLine}" versionBlock)
  expect("${name}: cfg21.exe has a block" "${block}" "${expectedPlain}")
endforeach()
message(STATUS "verinfo: version.dll and --portable differ on view.exe as documented")
