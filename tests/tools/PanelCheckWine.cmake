# The Windows build of panelcheck on one launcher folder, in one wine process: version.dll and
# the Win32 folder listing instead of the portable ones. Checks the JSON report and that the
# folder is left as it was.
#   cmake -DPANELCHECK=<exe> -DRUNNER=<wine-run> -DPROGRAMS=<fixture dir> -DWORK=<dir> -P PanelCheckWine.cmake

set(folder ${WORK}/launcher)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${folder}/panels)
file(WRITE ${folder}/Panel.ini
  "[MODEL]\r\nSYS0=Alpha\r\n"
  "[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n"
  "FIRM1=2.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n")
file(COPY ${PROGRAMS}/acme.exe ${PROGRAMS}/cfg21.exe ${PROGRAMS}/notrans.exe DESTINATION ${folder}/panels)
file(WRITE ${folder}/panels/readme.txt "not a program")

function(snapshot out)
  file(GLOB_RECURSE files LIST_DIRECTORIES true ${folder}/*)
  list(SORT files)
  set(state "")
  foreach(f IN LISTS files)
    file(TIMESTAMP ${f} time "%Y%m%d%H%M%S" UTC)
    if(IS_DIRECTORY ${f})
      set(hash dir)
    else()
      file(SHA256 ${f} hash)
    endif()
    string(APPEND state "${f} ${time} ${hash}\n")
  endforeach()
  set(${out} "${state}" PARENT_SCOPE)
endfunction()

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: got '${actual}', expected '${expected}'\n${report}")
  endif()
endfunction()

snapshot(before)
# No folder argument: the current folder is the launcher folder.
execute_process(COMMAND ${RUNNER} ${PANELCHECK} --json
                WORKING_DIRECTORY ${folder}
                OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE status)
snapshot(after)

expect("exit status" "${status}" 2)
string(JSON models LENGTH "${report}" models)
expect("models" "${models}" 1)
string(JSON program GET "${report}" models 0 versions 0 program)
expect("program of Alpha 1.0" "${program}" cfg21.exe)
string(JSON status20 GET "${report}" models 0 versions 1 status)
expect("status of Alpha 2.0" "${status20}" not-found)
string(JSON count LENGTH "${report}" programs)
expect("programs listed" "${count}" 3)
set(results "")
string(JSON candidates LENGTH "${report}" models 0 versions 0 candidates)
math(EXPR last "${candidates} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${report}" models 0 versions 0 candidates ${i} program)
  string(JSON result GET "${report}" models 0 versions 0 candidates ${i} result)
  list(APPEND results "${name}=${result}")
endforeach()
expect("candidates" "${results}" "acme.exe=maker;cfg21.exe=passed;notrans.exe=unreadable")
set(codes "")
string(JSON findings LENGTH "${report}" findings)
math(EXPR last "${findings} - 1")
foreach(i RANGE ${last})
  string(JSON code GET "${report}" findings ${i} code)
  list(APPEND codes ${code})
endforeach()
list(SORT codes)
expect("findings" "${codes}" "unreadable-program;version-without-program")
# Lines counted over CR LF: FIRM1 of Alpha 2.0 is line 8.
string(JSON line GET "${report}" models 0 versions 1 line)
expect("line of Alpha 2.0" "${line}" 8)
expect("folder after the run" "${after}" "${before}")

# The inventory for a spreadsheet, as the Windows build writes it to a file: UTF-8 with its
# byte-order mark, CR LF, one row per version and per program no version starts.
execute_process(COMMAND ${RUNNER} ${PANELCHECK} --csv ${folder}
                OUTPUT_FILE ${WORK}/site.csv ERROR_VARIABLE errors RESULT_VARIABLE status)
expect("exit status of --csv" "${status}" 2)
file(READ ${WORK}/site.csv csv HEX)
string(SUBSTRING "${csv}" 0 6 mark)
expect("byte-order mark" "${mark}" efbbbf)
string(SUBSTRING "${csv}" 6 -1 csv)
# Compared as bytes: CR LF as written, not the C runtime's CR CR LF.
string(CONCAT rows
  "model,label,line,program,FileVersion,FileDescription,status\r\nAlpha,1.0,5,cfg21.exe,2.1.05.7,Configurator,starts\r\n"
  "Alpha,2.0,8,,,,starts nothing\r\n,,,acme.exe,2.1.05.7,Configurator,another maker\r\n,,,notrans.exe,,,cannot be read\r\n")
string(HEX "${rows}" expected)
set(report "${csv}")
expect("CSV bytes" "${csv}" "${expected}")
message(STATUS "panelcheck under wine: as expected")
