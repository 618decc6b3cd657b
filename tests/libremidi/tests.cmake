# The adapter's libremidi-free parts are tested in every build; the adapter itself where it is built.
norva_add_test(libremidi_helpers_tests ${CMAKE_CURRENT_LIST_DIR}/helpers_test.cpp)

if(TARGET norva_midi_libremidi)
  norva_add_test(libremidi_adapter_tests ${CMAKE_CURRENT_LIST_DIR}/adapter_test.cpp)
  target_link_libraries(libremidi_adapter_tests PRIVATE norva_midi_libremidi)
endif()
