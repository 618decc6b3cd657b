norva_add_test(display_tests
  ${CMAKE_CURRENT_LIST_DIR}/frames_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pacing_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_queue_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/coalescing_queue_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_commands_test.cpp)
