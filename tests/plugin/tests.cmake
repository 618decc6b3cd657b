# The built plug-in as a host loads it: no object code of its own in the test, no MIDI system
# chosen, so the plug-in runs on the MIDI layer's default.
add_executable(plugin_tests ${CMAKE_CURRENT_LIST_DIR}/default_system_test.cpp)
target_link_libraries(plugin_tests PRIVATE norva_runtime norva_midi_system GTest::gtest_main GTest::gmock)
target_compile_definitions(plugin_tests PRIVATE NORVA_PLUGIN="$<TARGET_FILE:korvane.norva>")
add_dependencies(plugin_tests korvane.norva)
gtest_discover_tests(plugin_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit")
