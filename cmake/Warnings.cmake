# Warnings for our own targets only (not GoogleTest's), as errors: a warning is fixed, or silenced
# at its line with the reason, when it appears.
option(LAUNCHER_WARNINGS_AS_ERRORS "Treat our own targets' warnings as errors" ON)

# The flags for gcc and clang; also for the fixture programs compiled by custom commands.
set(LAUNCHER_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
# GCC 12 reports memcpy overlaps inside std::basic_string's operator+ at -O2 that cannot happen
# (a false positive of that version, fixed in 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND LAUNCHER_WARNING_FLAGS -Wno-restrict)
endif()
if(LAUNCHER_WARNINGS_AS_ERRORS)
  list(APPEND LAUNCHER_WARNING_FLAGS -Werror)
endif()

function(launcher_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /permissive-)
    if(LAUNCHER_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE /WX)
    endif()
  else()
    target_compile_options(${target} PRIVATE ${LAUNCHER_WARNING_FLAGS})
  endif()
endfunction()

# Coverage and sanitizers for a library the fuzzers drive (the fuzz preset only).
function(launcher_fuzz_instrument target)
  if(LAUNCHER_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()
