norva_add_test(object_tests
  ${CMAKE_CURRENT_LIST_DIR}/surface_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_tests.cpp)
