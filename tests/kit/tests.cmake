norva_add_test(kit_tests
  ${CMAKE_CURRENT_LIST_DIR}/kit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_wakeup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_line_test.cpp)
