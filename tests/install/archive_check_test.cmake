# cmake -DPACKAGE_DIR=<the built korvane/> -DVERSION=<x.y.z> -DWORK=<folder> -P archive_check_test.cmake
#
# cmake/check_archive.cmake, which fails the package step on a bad release archive, against
# archives made here from the built package folder with a stand-in bundle for the external: the
# good one passes (so the package-info.json and the reference page the build wrote give the
# project's version), and each fault of the table fails with its line.
foreach(var PACKAGE_DIR VERSION WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "archive_check_test.cmake needs -D${var}=…")
  endif()
endforeach()
set(check ${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_archive.cmake)

# Each case: the archive's name, CMake code run in the folder holding korvane/, and what the check
# says (empty: it passes).
set(cases good support norva_host rig wrong_info stale_name loose_file no_page_version)
set(good_code "")
set(support_code [[file(WRITE korvane/support/libnorva_midi.dll "")]])
set(support_says "korvane/ must hold License, .*, not: .*, support")
set(norva_host_code [[file(WRITE korvane/externals/norva-host.exe "")]])
set(norva_host_says "korvane/externals/ must hold korvane.norva.mxo alone, not: korvane.norva.mxo, norva-host.exe")
set(rig_code [[file(WRITE korvane/examples/default.rig "")]])
set(rig_says "korvane/examples/ must hold Max patchers only, not: default.rig")
set(wrong_info_code [[
  file(READ korvane/package-info.json info)
  string(JSON info SET "${info}" version "\"9.9.9\"")
  file(WRITE korvane/package-info.json "${info}")]])
set(wrong_info_says "package-info.json has version '9.9.9'")
set(stale_name_zip korvane-0.0.1-macos.zip)
set(stale_name_says "the archive is named for version 0.0.1, not ${VERSION}")
set(loose_file_code [[file(WRITE README.md "")]])
set(loose_file_says "the archive must hold the one folder korvane/, not: README.md, korvane")
set(no_page_version_code [[
  file(READ korvane/docs/korvane.norva.maxref.xml page)
  string(REGEX REPLACE "<metadata name=\"version\">[^<]*</metadata>" "" page "${page}")
  file(WRITE korvane/docs/korvane.norva.maxref.xml "${page}")]])
set(no_page_version_says "the reference page does not give version ${VERSION}")

set(failures "")
foreach(case ${cases})
  set(dir "${WORK}/${case}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(COPY "${PACKAGE_DIR}/" DESTINATION "${dir}/korvane")
  # The Linux build's package has the kit's plug-in and support/: the Max package has neither.
  file(REMOVE_RECURSE "${dir}/korvane/externals" "${dir}/korvane/support")
  foreach(file MacOS/korvane.norva Info.plist PkgInfo)
    file(WRITE "${dir}/korvane/externals/korvane.norva.mxo/Contents/${file}" "")
  endforeach()
  if(${case}_code)
    # Relative paths in the case's code are the archive's.
    string(REPLACE "korvane/" "${dir}/korvane/" code "${${case}_code}")
    string(REPLACE "WRITE README.md" "WRITE ${dir}/README.md" code "${code}")
    cmake_language(EVAL CODE "${code}")
  endif()
  set(zip "${${case}_zip}")
  if(NOT zip)
    set(zip korvane-${VERSION}-macos.zip)
  endif()
  file(GLOB top RELATIVE "${dir}" "${dir}/*")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${WORK}/${zip}" --format=zip ${top}
                  WORKING_DIRECTORY "${dir}" RESULT_VARIABLE zipped)
  if(zipped)
    message(FATAL_ERROR "${case}: cannot make ${zip}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DARCHIVE=${WORK}/${zip} -DVERSION=${VERSION}
                          -DEXTERNAL=korvane.norva.mxo -P ${check}
                  WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE refused OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(REMOVE "${WORK}/${zip}")
  string(REGEX REPLACE "\n *" " " out "${out}") # CMake wraps its error text
  if("${${case}_says}" STREQUAL "")
    if(refused)
      list(APPEND failures "${case}: the good archive was refused: ${out}")
    endif()
  elseif(NOT refused)
    list(APPEND failures "${case}: the archive passed")
  elseif(NOT out MATCHES "${${case}_says}")
    list(APPEND failures "${case}: the check said '${out}', not '${${case}_says}'")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "check_archive.cmake:\n  ${text}")
endif()
message(STATUS "check_archive.cmake: the good archive passes, each fault fails with its line")
