# The repository's own file and folder names.
add_executable(tree_tests ${CMAKE_CURRENT_LIST_DIR}/portable_names.cpp ${CMAKE_CURRENT_LIST_DIR}/portable_names_test.cpp)
target_link_libraries(tree_tests PRIVATE GTest::gtest_main GTest::gmock)
target_compile_definitions(tree_tests PRIVATE NORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(tree_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "unit")
