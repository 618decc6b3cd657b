norva_add_test(connection_tests
  ${CMAKE_CURRENT_LIST_DIR}/classification_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_connect_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_counts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/monitoring_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replug_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reopen_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/heartbeat_load_test.cpp)
