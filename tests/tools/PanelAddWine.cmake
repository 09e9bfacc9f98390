# The Windows build of paneladd under wine, where the platform's rules for writing files apply:
# the read-only attribute, files held open by another program, CopyFileW, UTF-16 catalogues.
# Each case checks the catalogue's bytes afterwards and what the launcher's own search starts for
# the new version then (paneladd's JSON "check": panelcheck's reading with version.dll and the
# Win32 folder listing).
#   cmake -DPANELADD=<exe> -DHOLD_OPEN=<exe> -DRUNNER=<wine-run> -DPROGRAMS=<fixture dir>
#         -DCATALOGUES=<dir of catalogue fixtures> -DWORK=<dir> -P PanelAddWine.cmake
cmake_minimum_required(VERSION 3.25)

set(alpha "; Test catalogue\r\n[MODEL]\r\nSYS0=Alpha\r\n\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n")
set(alpha20 "${alpha}FIRM1=2.0\r\nSOFT1=Configurator\r\nVERFILE1=3.0.0\r\n")
set(newModel "; Test catalogue\r\n[MODEL]\r\nSYS0=Alpha\r\nSYS1=Beta\r\n\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=2.1.0\r\n[PAN1]\r\nMOD=Beta\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n")

function(windows_path path out)
  string(REPLACE "/" "\\" path "Z:${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

function(hex_of file out)
  file(READ ${file} hex HEX)
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# A launcher folder for one case: `catalogue` is the text of Panel.ini or "FILE:<fixture>"; the
# programs are fixture=name pairs put into panels/ (or into incoming/ with a leading '+').
function(lay_out case catalogue)
  set(folder ${WORK}/${case})
  file(MAKE_DIRECTORY ${folder}/launcher/panels ${folder}/incoming)
  if(catalogue MATCHES "^FILE:(.*)$")
    file(COPY_FILE ${CATALOGUES}/${CMAKE_MATCH_1} ${folder}/launcher/Panel.ini)
  else()
    file(WRITE ${folder}/launcher/Panel.ini "${catalogue}")
  endif()
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 fixture)
    list(GET pair 1 name)
    set(into launcher/panels)
    if(name MATCHES "^\\+(.*)$")
      set(name ${CMAKE_MATCH_1})
      set(into incoming)
    endif()
    file(COPY_FILE ${PROGRAMS}/${fixture}.exe ${folder}/${into}/${name})
  endforeach()
endfunction()

# Runs paneladd (through hold_open when HOLD is given) on the case's folder; sets `status`,
# `answer` (the JSON) and `errors` in the caller.
function(add_program case program)
  cmake_parse_arguments(ARG "" "HOLD" "ARGS" ${ARGN})
  set(folder ${WORK}/${case})
  windows_path(${folder}/launcher launcher)
  windows_path(${folder}/${program} exe)
  windows_path(${PANELADD} tool)
  set(command ${RUNNER} ${tool} ${launcher} ${exe} ${ARG_ARGS} --json)
  if(ARG_HOLD)
    windows_path(${folder}/launcher/Panel.ini catalogue)
    windows_path(${HOLD_OPEN} holder)
    set(command ${RUNNER} ${holder} ${catalogue} ${ARG_HOLD} ${tool} ${launcher} ${exe} ${ARG_ARGS} --json)
  endif()
  execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  set(status ${result} PARENT_SCOPE)
  set(answer "${out}" PARENT_SCOPE)
  set(errors "${err}" PARENT_SCOPE)
endfunction()

# Runs paneladd on the case's folder with no program: --remove, --undo.
function(run_paneladd case)
  windows_path(${WORK}/${case}/launcher launcher)
  windows_path(${PANELADD} tool)
  execute_process(COMMAND ${RUNNER} ${tool} ${launcher} ${ARGN} --json
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
  set(status ${result} PARENT_SCOPE)
  set(answer "${out}" PARENT_SCOPE)
  set(errors "${err}" PARENT_SCOPE)
endfunction()

function(expect case what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${case}: ${what}: got '${actual}', expected '${expected}'\n${answer}${errors}")
  endif()
endfunction()

function(expect_catalogue case expected_text)
  set(expected_file ${WORK}/${case}/expected.ini)
  file(WRITE ${expected_file} "${expected_text}")
  hex_of(${expected_file} want)
  hex_of(${WORK}/${case}/launcher/Panel.ini got)
  expect(${case} "Panel.ini bytes" "${got}" "${want}")
endfunction()

# What the launcher starts, after writing, for the version added (the last of the model).
function(expect_started case program)
  string(JSON versions LENGTH "${answer}" check models 0 versions)
  math(EXPR last "${versions} - 1")
  string(JSON started GET "${answer}" check models 0 versions ${last} program)
  expect(${case} "program the launcher starts" "${started}" "${program}")
endfunction()

# The writers' lock file (Panel.ini.lock), which stays once made, is checked on its own.
function(expect_files case expected)
  file(GLOB_RECURSE files RELATIVE ${WORK}/${case}/launcher ${WORK}/${case}/launcher/*)
  list(REMOVE_ITEM files Panel.ini.lock)
  list(SORT files)
  expect(${case} "files of the launcher folder" "${files}" "${expected}")
endfunction()

file(REMOVE_RECURSE ${WORK})

# A new version of a model, the program already in panels.
lay_out(new-version "${alpha}" cfg21=cfg21.exe cfg30=cfg30.exe)
add_program(new-version launcher/panels/cfg30.exe ARGS --model Alpha --firm 2.0)
expect(new-version "exit status" "${status}" 0)
expect_catalogue(new-version "${alpha20}")
expect_started(new-version cfg30.exe)

# A new model, the program copied into panels with CopyFileW.
lay_out(new-model "${alpha}" cfg21=cfg21.exe cfg30=+cfg30.exe)
add_program(new-model incoming/cfg30.exe ARGS --model Beta --firm 1.0 --copy --new-model)
expect(new-model "exit status" "${status}" 0)
expect_catalogue(new-model "${newModel}")
expect_started(new-model cfg30.exe)
expect_files(new-model "Panel.ini;Panel.ini.bak;Panel.ini.undo;panels/cfg21.exe;panels/cfg30.exe")

if(NOT EXISTS ${WORK}/new-model/launcher/Panel.ini.lock)
  message(FATAL_ERROR "new-model: no lock file Panel.ini.lock beside the catalogue")
endif()

# Undone: the catalogue as it was, from Panel.ini.bak, put in place by the same write.
run_paneladd(new-model --undo)
expect(new-model "undo exit status" "${status}" 0)
expect_catalogue(new-model "${alpha}")
expect_files(new-model "Panel.ini;Panel.ini.bak;panels/cfg21.exe;panels/cfg30.exe")
if(NOT EXISTS ${WORK}/new-model/launcher/Panel.ini.lock)
  message(FATAL_ERROR "new-model: the lock file went with the undo")
endif()

# The attributes as attrib shows them (wine keeps them beside the file).
function(attributes_of case out)
  windows_path(${WORK}/${case}/launcher/Panel.ini catalogue)
  execute_process(COMMAND ${RUNNER} attrib ${catalogue} OUTPUT_VARIABLE shown RESULT_VARIABLE result)
  string(REGEX REPLACE "[\r\n]" "" shown "${shown}")
  string(REGEX REPLACE "[A-Za-z]:\\\\.*$" "" shown "${shown}")
  string(STRIP "${shown}" shown)
  set(${out} "${shown}" PARENT_SCOPE)
endfunction()

# A hidden catalogue stays hidden through an add, a remove and an undo.
lay_out(hidden "${alpha}" cfg21=cfg21.exe cfg30=cfg30.exe)
windows_path(${WORK}/hidden/launcher/Panel.ini catalogue)
execute_process(COMMAND ${RUNNER} attrib +h ${catalogue})
attributes_of(hidden before)
string(FIND "${before}" "H" at)
if(at LESS 0)
  message(FATAL_ERROR "hidden: attrib +h did not make the catalogue hidden: '${before}'")
endif()
add_program(hidden launcher/panels/cfg30.exe ARGS --model Alpha --firm 2.0)
expect(hidden "add exit status" "${status}" 0)
attributes_of(hidden now)
expect(hidden "attributes after the add" "${now}" "${before}")
run_paneladd(hidden --remove --model Alpha --firm 2.0)
expect(hidden "remove exit status" "${status}" 0)
attributes_of(hidden now)
expect(hidden "attributes after the remove" "${now}" "${before}")
run_paneladd(hidden --undo)
expect(hidden "undo exit status" "${status}" 0)
attributes_of(hidden now)
expect(hidden "attributes after the undo" "${now}" "${before}")
expect_catalogue(hidden "${alpha20}")

# Panel.ini a POSIX link to a file that does not exist (wine shows it to no Windows call): never
# replaced, with or without --new-model; only the write that would create the file finds it.
lay_out(link-to-nothing "" cfg30=cfg30.exe)
file(REMOVE ${WORK}/link-to-nothing/launcher/Panel.ini)
file(CREATE_LINK gone.ini ${WORK}/link-to-nothing/launcher/Panel.ini SYMBOLIC)
add_program(link-to-nothing launcher/panels/cfg30.exe ARGS --model Beta --firm 1.0)
expect(link-to-nothing "exit status" "${status}" 1)
string(JSON code GET "${answer}" code)
expect(link-to-nothing "code" "${code}" catalogue-missing)
add_program(link-to-nothing launcher/panels/cfg30.exe ARGS --model Beta --firm 1.0 --new-model)
expect(link-to-nothing "exit status with --new-model" "${status}" 1)
string(JSON code GET "${answer}" code)
expect(link-to-nothing "code with --new-model" "${code}" catalogue-link-to-nothing)
if(NOT IS_SYMLINK ${WORK}/link-to-nothing/launcher/Panel.ini OR EXISTS ${WORK}/link-to-nothing/launcher/gone.ini)
  message(FATAL_ERROR "link-to-nothing: the link was replaced or written through")
endif()
file(READ_SYMLINK ${WORK}/link-to-nothing/launcher/Panel.ini target)
expect(link-to-nothing "link target" "${target}" gone.ini)
expect_files(link-to-nothing "Panel.ini;panels/cfg30.exe")

# A version taken out, the later one moved down.
lay_out(remove "${alpha20}" cfg21=cfg21.exe cfg30=cfg30.exe)
run_paneladd(remove --remove --model Alpha --firm 1.0)
expect(remove "exit status" "${status}" 0)
expect_catalogue(remove "; Test catalogue\r\n[MODEL]\r\nSYS0=Alpha\r\n\r\n[PAN0]\r\nMOD=Alpha\r\nFIRM0=2.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n")
string(JSON started GET "${answer}" check models 0 versions 0 program)
expect(remove "program the launcher starts for 2.0" "${started}" cfg30.exe)

# A catalogue started with --new-model, and the undo that removes it again.
lay_out(new-catalogue "" cfg30=cfg30.exe)
file(REMOVE ${WORK}/new-catalogue/launcher/Panel.ini)
add_program(new-catalogue launcher/panels/cfg30.exe ARGS --model Beta --firm 1.0 --new-model)
expect(new-catalogue "exit status" "${status}" 0)
# UTF-8 with a byte-order mark (EF BB BF), CR LF line ends.
file(WRITE ${WORK}/new-catalogue/expected.ini "[MODEL]\r\nSYS0=Beta\r\n[PAN0]\r\nMOD=Beta\r\nFIRM0=1.0\r\nSOFT0=Configurator\r\nVERFILE0=3.0.0\r\n")
hex_of(${WORK}/new-catalogue/expected.ini want)
hex_of(${WORK}/new-catalogue/launcher/Panel.ini got)
expect(new-catalogue "Panel.ini bytes" "${got}" "efbbbf${want}")
run_paneladd(new-catalogue --undo)
expect(new-catalogue "undo exit status" "${status}" 0)
expect_files(new-catalogue "panels/cfg30.exe")

# A UTF-16 catalogue stays UTF-16 with CR LF, and holds a name an ANSI one could not.
lay_out(utf16 FILE:utf16-crlf.ini cfg21=cfg21.exe cyrillic=cyrillic.exe)
add_program(utf16 launcher/panels/cyrillic.exe ARGS --model Alpha --firm 5.0)
expect(utf16 "exit status" "${status}" 0)
hex_of(${CATALOGUES}/utf16-crlf-added.ini want)
hex_of(${WORK}/utf16/launcher/Panel.ini got)
expect(utf16 "Panel.ini bytes" "${got}" "${want}")
expect_started(utf16 cyrillic.exe)

# Read-only (the unix mode wine shows as the read-only attribute): the platform's message, and
# neither the catalogue nor panels changes.
lay_out(read-only "${alpha}" cfg21=cfg21.exe cfg30=+cfg30.exe)
file(CHMOD ${WORK}/read-only/launcher/Panel.ini PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
add_program(read-only incoming/cfg30.exe ARGS --model Alpha --firm 2.0 --copy)
file(CHMOD ${WORK}/read-only/launcher/Panel.ini PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
expect(read-only "exit status" "${status}" 2)
string(JSON message GET "${answer}" message)
windows_path(${WORK}/read-only/launcher/Panel.ini catalogue)
# The system's reason, then what to do about it.
string(FIND "${message}" "Unable to write to ${catalogue}: " at)
expect(read-only "message begins" "${at}" 0)
string(FIND "${message}" "clear its read-only attribute" at)
if(at LESS 0)
  message(FATAL_ERROR "read-only: the message does not say what to do: ${message}")
endif()
expect_catalogue(read-only "${alpha}")
expect_files(read-only "Panel.ini;panels/cfg21.exe")

# Held open by another program without sharing: the catalogue cannot even be read.
lay_out(locked "${alpha}" cfg21=cfg21.exe cfg30=cfg30.exe)
add_program(locked launcher/panels/cfg30.exe HOLD none ARGS --model Alpha --firm 2.0)
expect(locked "exit status" "${status}" 2)
string(JSON code GET "${answer}" code)
expect(locked "code" "${code}" catalogue-unreadable)
expect_catalogue(locked "${alpha}")

# Held open for reading and writing, shared for reading only: read, but not replaced.
lay_out(shared-read "${alpha}" cfg21=cfg21.exe cfg30=cfg30.exe)
add_program(shared-read launcher/panels/cfg30.exe HOLD read ARGS --model Alpha --firm 2.0)
expect(shared-read "exit status" "${status}" 2)
string(JSON code GET "${answer}" code)
expect(shared-read "code" "${code}" catalogue-unwritable)
string(JSON message GET "${answer}" message)
string(FIND "${message}" "Another program has the file open: close it and try again." at)
if(at LESS 0)
  message(FATAL_ERROR "shared-read: the message does not say what to do: ${message}")
endif()
expect_catalogue(shared-read "${alpha}")
expect_files(shared-read "Panel.ini;panels/cfg21.exe;panels/cfg30.exe")

# Another program comes first in the Win32 listing and passes all three tests: refused.
lay_out(shadowed "${alpha}" cfg21=cfg21.exe cfg30=A30.exe cfg30=cfg30.exe)
add_program(shadowed launcher/panels/cfg30.exe ARGS --model Alpha --firm 3.0)
expect(shadowed "exit status" "${status}" 1)
string(JSON shadow GET "${answer}" shadowedBy)
expect(shadowed "shadowed by" "${shadow}" A30.exe)
expect_catalogue(shadowed "${alpha}")

# A plan as a spreadsheet saves it (a byte-order mark, semicolons), its program found from the
# plan's folder by a Windows path: one write, one backup, and one undo for the whole plan.
lay_out(plan "${alpha}" cfg21=cfg21.exe cfg30=+cfg30.exe)
string(ASCII 239 187 191 bom)
file(WRITE ${WORK}/plan/incoming/plan.csv "${bom}program;model;label;action\r\ncfg30.exe;Alpha;2.0;\r\n")
windows_path(${WORK}/plan/incoming/plan.csv plan)
run_paneladd(plan --from ${plan} --copy)
expect(plan "exit status" "${status}" 0)
string(JSON result GET "${answer}" result)
expect(plan "result" "${result}" applied)
expect_catalogue(plan "${alpha20}")
expect_files(plan "Panel.ini;Panel.ini.bak;Panel.ini.undo;panels/cfg21.exe;panels/cfg30.exe")
run_paneladd(plan --undo)
expect(plan "undo exit status" "${status}" 0)
expect_catalogue(plan "${alpha}")

# The plan on standard input: its program found from the current folder.
lay_out(plan-stdin "${alpha}" cfg21=cfg21.exe cfg30=+cfg30.exe)
file(WRITE ${WORK}/plan-stdin/plan.csv "program,model,label\r\ncfg30.exe,Alpha,2.0\r\n")
windows_path(${WORK}/plan-stdin/launcher launcher)
windows_path(${PANELADD} tool)
execute_process(COMMAND ${RUNNER} ${tool} ${launcher} --from - --copy --quiet INPUT_FILE ${WORK}/plan-stdin/plan.csv
                WORKING_DIRECTORY ${WORK}/plan-stdin/incoming OUTPUT_VARIABLE answer ERROR_VARIABLE errors
                RESULT_VARIABLE status)
expect(plan-stdin "exit status" "${status}" 0)
string(FIND "${answer}" "added 1 version to 1 model; undo with paneladd " at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "plan-stdin: not the one line of --quiet: ${answer}${errors}")
endif()
expect_catalogue(plan-stdin "${alpha20}")

# A row that is not UTF-8: refused with its row, nothing written.
lay_out(plan-not-utf8 "${alpha}" cfg21=cfg21.exe cfg30=+cfg30.exe)
string(ASCII 233 latin1)
file(WRITE ${WORK}/plan-not-utf8/incoming/plan.csv "program,model,label\r\ncfg30.exe,Alpha,${latin1}\r\n")
windows_path(${WORK}/plan-not-utf8/incoming/plan.csv plan)
run_paneladd(plan-not-utf8 --from ${plan} --copy)
expect(plan-not-utf8 "exit status" "${status}" 1)
string(JSON code GET "${answer}" code)
expect(plan-not-utf8 "code" "${code}" plan-not-utf8)
expect_catalogue(plan-not-utf8 "${alpha}")
expect_files(plan-not-utf8 "Panel.ini;panels/cfg21.exe")

# A replace: cfg30b.exe (FileVersion 3.0.04.2) serves 2.0 from now on; cfg30.exe, which comes
# first by name and passes the same tests, moves into retired/ with MoveFileW, and back on undo.
lay_out(replace "${alpha20}" cfg21=cfg21.exe cfg30=cfg30.exe cfg30b=+cfg30b.exe)
add_program(replace incoming/cfg30b.exe ARGS --model Alpha --firm 2.0 --replace --copy)
expect(replace "exit status" "${status}" 0)
string(JSON result GET "${answer}" result)
expect(replace "result" "${result}" replaced)
expect_started(replace cfg30b.exe)
expect_catalogue(replace "${alpha20}")
expect_files(replace "Panel.ini;Panel.ini.bak;Panel.ini.undo;panels/cfg21.exe;panels/cfg30b.exe;retired/cfg30.exe")
run_paneladd(replace --undo)
expect(replace "undo exit status" "${status}" 0)
expect_files(replace "Panel.ini;Panel.ini.bak;panels/cfg21.exe;panels/cfg30.exe;panels/cfg30b.exe")

message(STATUS "paneladd under wine: every case as expected")
