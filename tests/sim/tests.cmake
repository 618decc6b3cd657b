# The simulated MIDI system: rigs, ports, hot-plug, faults and the display emulator.
norva_add_test(sim_tests
  ${CMAKE_CURRENT_LIST_DIR}/rig_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ports_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_names_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_cells_test.cpp)
