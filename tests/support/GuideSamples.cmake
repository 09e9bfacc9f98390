# The guides' examples compared with what the programs print.
#   include(${PROJECT_SOURCE_DIR}/tests/support/GuideSamples.cmake) in a -P script.
include_guard(GLOBAL)

# The texts' own ';' and brackets would cut CMake's lists: they are stood in for first.
function(escape_list_characters variable)
  string(REPLACE ";" "@semicolon@" text "${${variable}}")
  string(REPLACE "[" "@open@" text "${text}")
  string(REPLACE "]" "@close@" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(restore_list_characters variable)
  string(REPLACE "@semicolon@" ";" text "${${variable}}")
  string(REPLACE "@open@" "[" text "${text}")
  string(REPLACE "@close@" "]" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Whether `output` is what the example `sample` shows, a line "..." standing for lines left out:
# each part between such lines comes in the output, in order. With WHOLE, the output also begins
# with the first part and ends with the last (unless the sample ends in "..."). Sets `out_missing`
# to "" when it is, else to the part of the sample the output does not show (or what it adds).
#   match_sample(<sample> <output> <out_missing> [WHOLE])
function(match_sample sample output out_missing)
  set(whole FALSE)
  if(ARGV3 STREQUAL "WHOLE")
    set(whole TRUE)
  endif()
  escape_list_characters(sample)
  escape_list_characters(output)
  string(REPLACE "\n...\n" ";" parts "\n${sample}")
  set(rest "\n${output}")
  set(first TRUE)
  foreach(part IN LISTS parts)
    string(FIND "${rest}" "${part}" at)
    if(at EQUAL -1 OR (whole AND first AND NOT at EQUAL 0))
      restore_list_characters(part)
      set(${out_missing} "${part}" PARENT_SCOPE)
      return()
    endif()
    set(first FALSE)
    string(LENGTH "${part}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${rest}" ${after} -1 rest)
  endforeach()
  if(whole AND NOT rest STREQUAL "" AND NOT sample MATCHES "\n\\.\\.\\.\n?$")
    restore_list_characters(rest)
    set(${out_missing} "(more than the sample shows) ${rest}" PARENT_SCOPE)
    return()
  endif()
  set(${out_missing} "" PARENT_SCOPE)
endfunction()
