# The Windows build of each tool carries its own version block, at the product's version, and its
# manifest. The blocks are read by the Windows verinfo under wine, through version.dll and through
# the portable reader: both must agree.
#   cmake -DRUNNER=<wine-run> -DPANELCHECK=<exe> -DPANELADD=<exe> -DVERINFO=<exe> -DVERSION=<a.b.c.d>
#         -DARCH=<x86|amd64> -P ToolVersionBlocks.cmake
cmake_minimum_required(VERSION 3.25)

set(tools panelcheck paneladd verinfo)
set(files "")
foreach(tool IN LISTS tools)
  string(TOUPPER ${tool} program)
  string(REPLACE "/" "\\" file "Z:${${program}}")
  list(APPEND files "${file}")
endforeach()

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: '${actual}', expected '${expected}'\n${out}${err}")
  endif()
endfunction()

foreach(reader "" --portable)
  execute_process(COMMAND ${RUNNER} ${VERINFO} ${reader} ${files}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect("verinfo ${reader}: exit status" "${status}" 0)
  string(REPLACE "\r" "" out "${out}")
  string(REGEX REPLACE "\n$" "" out "${out}")
  string(REPLACE "\n" ";" lines "${out}")
  list(LENGTH lines count)
  expect("verinfo ${reader}: lines" ${count} 3)
  foreach(i RANGE 2)
    list(GET tools ${i} tool)
    list(GET lines ${i} line)
    foreach(pair "companyName=Korvel Ostrane" "legalCopyright=Korvel Ostrane" "productName=Korvel Ostrane Software"
                 "fileVersion=${VERSION}" "productVersion=${VERSION}" "fixedFileVersion=${VERSION}"
                 "originalFilename=${tool}.exe" "internalName=${tool}" "versionBlock=ON")
      string(FIND "${pair}" "=" at)
      string(SUBSTRING "${pair}" 0 ${at} key)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${pair}" ${at} -1 value)
      string(JSON actual GET "${line}" ${key})
      expect("${tool}.exe ${key} (verinfo ${reader})" "${actual}" "${value}")
    endforeach()
    string(JSON description GET "${line}" fileDescription)
    string(JSON error TYPE "${line}" error)
    if(description STREQUAL "" OR NOT error STREQUAL "NULL")
      message(FATAL_ERROR "${tool}.exe: FileDescription '${description}', error ${error}\n${line}")
    endif()
  endforeach()
endforeach()

# The manifest is stored as its text: the tool's identity at the product's version and the
# build's architecture, run as the invoking user.
foreach(tool IN LISTS tools)
  string(TOUPPER ${tool} program)
  file(STRINGS ${${program}} identity REGEX "<assemblyIdentity type=\"win32\" name=\"KorvelOstrane\\.${tool}\"")
  file(STRINGS ${${program}} invoker REGEX "requestedExecutionLevel level=\"asInvoker\"")
  if(NOT identity MATCHES "version=\"${VERSION}\" processorArchitecture=\"${ARCH}\"" OR NOT invoker)
    message(FATAL_ERROR "${tool}.exe: no manifest of the tool at ${VERSION} for ${ARCH}: '${identity}'")
  endif()
endforeach()
message(STATUS "panelcheck.exe, paneladd.exe, verinfo.exe: version ${VERSION}, their own version block and manifest")
