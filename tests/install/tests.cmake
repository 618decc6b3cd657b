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
