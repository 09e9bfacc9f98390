# Which DLLs a shipped program may import by name: only those Windows always takes from its own
# folder (KnownDLLs), and comctl32, which the manifest binds to the system's side-by-side copy.
# Any other DLL named in the import table would be looked for first beside the program, where
# anyone who can write there could plant one; such DLLs are loaded at run time from the system
# folder by full path (base/SystemLibraryWin32.h). Why: docs/platform.md.
#
#   launcher_check_system_imports(<target>)   the build of <target> fails on any other import
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<exe> -P SystemImports.cmake   the check itself
set(LAUNCHER_ALLOWED_IMPORTS kernel32.dll user32.dll gdi32.dll shell32.dll advapi32.dll msvcrt.dll comctl32.dll)

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(SET CMP0057 NEW)  # IN_LIST
  execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${headers}")
  set(refused "")
  foreach(line IN LISTS names)
    string(REGEX REPLACE "^DLL Name: *" "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" lower)
    if(NOT lower IN_LIST LAUNCHER_ALLOWED_IMPORTS)
      list(APPEND refused ${dll})
    endif()
  endforeach()
  if(refused)
    list(JOIN refused ", " refused)
    list(JOIN LAUNCHER_ALLOWED_IMPORTS ", " allowed)
    message(FATAL_ERROR "${PROGRAM} imports ${refused} by name: a DLL of that name beside the program would be "
                        "loaded. Load it with SystemFunction (base/SystemLibraryWin32.h) instead. "
                        "Allowed imports: ${allowed}.")
  endif()
  return()
endif()

function(launcher_check_system_imports target)
  if(NOT WIN32 OR NOT CMAKE_OBJDUMP)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:${target}>
            -P ${PROJECT_SOURCE_DIR}/cmake/SystemImports.cmake
    VERBATIM)
endfunction()
