# The simulated MIDI system: rigs, ports, hot-plug, faults and the display emulator.
norva_add_test(sim_tests
  ${CMAKE_CURRENT_LIST_DIR}/rig_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ports_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_names_tests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_tests.cpp)
