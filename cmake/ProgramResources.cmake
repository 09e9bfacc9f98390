# Resources of a console tool's Windows build: its version block (company, description, product
# and file version from resources/Version.h, the product's one version) and a manifest after the
# launcher's conventions.
#   launcher_tool_resources(<target> DESCRIPTION <FileDescription>)
function(launcher_tool_resources target)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  set(TOOL_NAME ${target})
  set(TOOL_FILE_NAME ${target}.exe)
  set(TOOL_DESCRIPTION "${ARG_DESCRIPTION}")
  set(TOOL_MANIFEST ${target}.manifest)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources)
  configure_file(${PROJECT_SOURCE_DIR}/resources/Tool.manifest.in ${dir}/${target}.manifest @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/Tool.rc.in ${dir}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
  target_include_directories(${target} PRIVATE ${dir} ${PROJECT_SOURCE_DIR}/resources)
  set_source_files_properties(${dir}/${target}.rc PROPERTIES OBJECT_DEPENDS
    "${dir}/${target}.manifest;${PROJECT_SOURCE_DIR}/resources/Version.h")
  # A shipped program: its imports are checked too.
  launcher_check_system_imports(${target})
endfunction()
