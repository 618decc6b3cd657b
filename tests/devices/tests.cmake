norva_add_test(devices_tests
  ${CMAKE_CURRENT_LIST_DIR}/identity_reply_test.cpp)
