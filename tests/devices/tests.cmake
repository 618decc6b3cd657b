norva_add_test(devices_tests
  ${CMAKE_CURRENT_LIST_DIR}/identity_reply_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inbound_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inbound_queue_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/identity_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handshake_test.cpp)

# Threads on the real clock; meant for the ThreadSanitizer build.
norva_add_test(devices_tsan_tests
  ${CMAKE_CURRENT_LIST_DIR}/stress_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/inbound_queue_stress_test.cpp)

# Reconnections, hot-plug storms and flooded inputs through the box alone; NORVA_STRESS_SECONDS
# makes it run longer.
norva_add_test(reconnect_stress_tests
  ${CMAKE_CURRENT_LIST_DIR}/reconnect_stress_test.cpp)

# What the input path allocates and locks on the MIDI library's thread. A program of its own: it
# replaces operator new and pthread_mutex_lock for the whole process.
norva_add_test(midi_thread_tests
  ${CMAKE_CURRENT_LIST_DIR}/midi_thread_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/midi_thread_probe.cpp)
target_link_libraries(midi_thread_tests PRIVATE ${CMAKE_DL_LIBS})
