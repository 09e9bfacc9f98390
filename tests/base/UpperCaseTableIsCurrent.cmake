# Runs the generator on the installed Unicode data (scripts/bootstrap installs unicode-data) and
# fails when its output differs from the checked-in base/UpperCaseTable.cpp.
if(NOT EXISTS /usr/share/unicode/UnicodeData.txt)
  message(FATAL_ERROR "/usr/share/unicode/UnicodeData.txt is missing: run scripts/bootstrap")
endif()
execute_process(COMMAND ${PYTHON} ${GENERATOR} /usr/share/unicode ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${status}")
endif()
file(READ ${CHECKED_IN} checkedIn)
file(READ ${OUTPUT} generated)
if(NOT checkedIn STREQUAL generated)
  message(FATAL_ERROR "${CHECKED_IN} is not what ${GENERATOR} makes of /usr/share/unicode; "
                      "run the generator and check in its output (the Unicode data was updated?)")
endif()
