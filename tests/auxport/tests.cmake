norva_add_test(auxport_tests
  ${CMAKE_CURRENT_LIST_DIR}/port_choice_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aux_port_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aux_replug_test.cpp)
