# cmake --install into a temporary prefix, then the installed norva-host on the default rig.
add_test(NAME install.default_rig
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${PROJECT_BINARY_DIR} $<TARGET_FILE:norva-host>)
set_tests_properties(install.default_rig PROPERTIES LABELS "install" TIMEOUT 120)
