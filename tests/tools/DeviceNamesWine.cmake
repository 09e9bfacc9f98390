# The Windows builds of panelcheck and verinfo on a panels folder holding files that Windows maps to
# devices (COM1.exe, AUX.exe, lpt9.EXE, CONIN$.exe, each a copy of the program that would be found)
# beside the matching program. Opened, COM1 and AUX wait for ever: each tool must finish, naming
# every such file, without opening it. A hang ends at the bound below, never at a timed check.
#   cmake -DPANELCHECK=<exe> -DVERINFO=<exe> -DRUNNER=<wine-run> -DPROGRAMS=<fixture dir> -DWORK=<dir>
#         -P DeviceNamesWine.cmake

set(folder ${WORK}/launcher)
set(devices AUX.exe COM1.exe CONIN$.exe lpt9.EXE)
set(bound 600)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${folder}/panels)
file(WRITE ${folder}/Panel.ini "[MODEL]\r\nSYS0=Alpha\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n")
# Made here, where these are ordinary names.
foreach(name IN LISTS devices ITEMS zz.exe)
  file(COPY_FILE ${PROGRAMS}/cfg21.exe ${folder}/panels/${name})
endforeach()

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: got '${actual}', expected '${expected}'\n${output}\n${errors}")
  endif()
endfunction()

execute_process(COMMAND ${RUNNER} ${PANELCHECK} --json WORKING_DIRECTORY ${folder} TIMEOUT ${bound}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
expect("panelcheck's exit status" "${status}" 1)
string(JSON program GET "${output}" models 0 versions 0 program)
expect("program of Alpha 1.0" "${program}" zz.exe)
set(named "")
string(JSON findings LENGTH "${output}" findings)
math(EXPR last "${findings} - 1")
foreach(i RANGE ${last})
  string(JSON code GET "${output}" findings ${i} code)
  if(code STREQUAL "device-name")
    string(JSON name GET "${output}" findings ${i} program)
    string(JSON message GET "${output}" findings ${i} message)
    if(NOT message MATCHES "Windows maps this name to a device")
      message(FATAL_ERROR "the finding on ${name} does not say why: ${message}")
    endif()
    list(APPEND named ${name})
  endif()
endforeach()
expect("files panelcheck names as devices" "${named}" "${devices}")

set(arguments "")
foreach(name IN LISTS devices ITEMS zz.exe)
  list(APPEND arguments panels\\${name})
endforeach()
execute_process(COMMAND ${RUNNER} ${VERINFO} ${arguments} WORKING_DIRECTORY ${folder} TIMEOUT ${bound}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
expect("verinfo's exit status" "${status}" 2)
foreach(name IN LISTS devices)
  string(FIND "${errors}" "panels\\${name}: Windows maps this name to a device" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "verinfo does not name ${name} as a device:\n${errors}")
  endif()
endforeach()
string(REGEX MATCHALL "\"fileVersion\":\"2\\.1\\.05\\.7\"" read "${output}")
list(LENGTH read readCount)
expect("files verinfo read" "${readCount}" 1)
message(STATUS "panelcheck and verinfo under wine: every device name passed over")
