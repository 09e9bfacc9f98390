# GoogleTest: the distribution's package on the host; built from the sources the distribution
# ships (/usr/src/googletest) for the Windows cross build.
macro(launcher_setup_gtest)
  if(WIN32)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    if(NOT TARGET GTest::gtest_main)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
      add_library(GTest::gmock ALIAS gmock)
    endif()
  else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
endmacro()

# A GoogleTest program. On the host each test case is its own CTest test. Under wine a process
# start is expensive (a minute or more where 32-bit code is emulated), so the whole program is
# one CTest test and prints its own summary, with room for a slow, loaded machine.
function(launcher_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  launcher_warnings(${target})
  if(WIN32)
    # Failures printed without OutputDebugStringA, which kills emulated wine processes.
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/GTestWinePrinter.cpp)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES LABELS "wine;${ARG_LABELS}" TIMEOUT 2400)
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "native;${ARG_LABELS}")
  endif()
endfunction()
