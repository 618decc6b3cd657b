# The check that fails the package step of a build for Max on a bad release archive, on archives
# made from this build's package folder.
add_test(NAME install.archive_check
         COMMAND ${CMAKE_COMMAND} -DPACKAGE_DIR=${NORVA_PACKAGE_DIR} -DVERSION=${PROJECT_VERSION}
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/archive_check -P ${CMAKE_CURRENT_LIST_DIR}/archive_check_test.cmake)
set_tests_properties(install.archive_check PROPERTIES LABELS "install" TIMEOUT 120)

# cmake --install into a temporary prefix, then the installed norva-host on the default rig: on
# Linux through the ELF loader, on Windows (under the emulator) through the DLLs each binary imports.
if(WIN32)
  add_test(NAME install.default_rig
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows_install_test.sh ${PROJECT_BINARY_DIR}
                   $<TARGET_FILE:norva-host> ${CMAKE_CROSSCOMPILING_EMULATOR})
  # A build for Max packages the .mxe64 in place of the kit's plug-in (apps/norva-package).
  if(NORVA_MIN_API_DIR)
    set_tests_properties(install.default_rig PROPERTIES ENVIRONMENT "MAX_EXTERNAL=korvane.norva.mxe64")
  endif()
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_test(NAME install.default_rig
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${PROJECT_BINARY_DIR} $<TARGET_FILE:norva-host>)
else()
  return()
endif()
set_tests_properties(install.default_rig PROPERTIES LABELS "install" TIMEOUT 120)
