# The release archive of a build for Max (NORVA_MAX_PACKAGE): `cpack`, or the package step of the
# max-* workflow presets, writes into the build folder
#   korvane-<version>-macos.zip         (korvane.norva.mxo, universal)
#   korvane-<version>-windows-x64.zip   (korvane.norva.mxe64)
# each holding the one folder korvane/ that goes into Max's Packages folder: the install
# component `package`, as `cmake --install <build> --component package` writes it. Once written,
# the archive is checked (cmake/check_archive.cmake): a wrong layout, version or import fails the
# package step.
include_guard(GLOBAL)

if(NOT NORVA_MAX_PACKAGE)
  return()
endif()
if(NOT TARGET norva_max_external)
  message(FATAL_ERROR "NORVA_MAX_PACKAGE: the Max external was not configured (see cmake/NorvaMinApi.cmake)")
endif()

if(APPLE)
  set(norva_archive_system macos)
  set(norva_archive_external korvane.norva.mxo)
else()
  set(norva_archive_system windows-x64)
  set(norva_archive_external korvane.norva.mxe64)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR Korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME korvane-${PROJECT_VERSION}-${norva_archive_system})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
# The install paths start with korvane/ already.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# Only what Max reads: norva-host and the kit's plug-in are the component host's.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};package;/")
set(CPACK_VERBATIM_VARIABLES ON)

# The imports of the .mxe64 are read with objdump, or with MSVC's dumpbin (beside its linker).
set(norva_dumpbin "")
if(MSVC AND NOT CMAKE_OBJDUMP)
  get_filename_component(norva_linker_dir "${CMAKE_LINKER}" DIRECTORY)
  find_program(NORVA_DUMPBIN dumpbin HINTS "${norva_linker_dir}")
  set(norva_dumpbin "${NORVA_DUMPBIN}")
endif()
set(NORVA_ARCHIVE_CHECK ${PROJECT_BINARY_DIR}/check_archive_settings.cmake)
file(WRITE ${NORVA_ARCHIVE_CHECK}
"set(VERSION \"${PROJECT_VERSION}\")
set(EXTERNAL \"${norva_archive_external}\")
set(OBJDUMP \"${CMAKE_OBJDUMP}\")
set(DUMPBIN \"${norva_dumpbin}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/check_archive.cmake\")
")
set(CPACK_POST_BUILD_SCRIPTS ${NORVA_ARCHIVE_CHECK})

include(CPack)
