norva_add_test(soak_tests ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp)
