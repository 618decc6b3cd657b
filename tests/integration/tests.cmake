norva_add_test(integration_tests ${CMAKE_CURRENT_LIST_DIR}/lifecycle_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/two_boxes_test.cpp)
