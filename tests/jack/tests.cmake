# End-to-end tests on a JACK server of their own (jackd -d dummy), labelled "jack". They need the
# libremidi adapter built with libremidi's JACK backend, and Debian's jackd2; without either they
# are left out, and configure says so.
set(norva_jack_missing "")
if(NOT TARGET norva_midi_libremidi)
  set(norva_jack_missing "the libremidi adapter is not built")
else()
  get_target_property(norva_libremidi_defs ${NORVA_LIBREMIDI_TARGET} INTERFACE_COMPILE_DEFINITIONS)
  if(NOT "${norva_libremidi_defs}" MATCHES "LIBREMIDI_JACK")
    set(norva_jack_missing "this libremidi has no JACK backend (install libjack-jackd2-dev and rebuild it)")
  endif()
  find_program(NORVA_JACKD jackd)
  if(NOT NORVA_JACKD)
    set(norva_jack_missing "jackd is not installed (apt-get install jackd2)")
  endif()
endif()

if(norva_jack_missing)
  message(STATUS "JACK tests left out: ${norva_jack_missing}")
  return()
endif()
message(STATUS "JACK tests built (ctest -L jack), with ${NORVA_JACKD}")

# The peer that sends back what it receives.
add_executable(norva-jack-echo ${CMAKE_CURRENT_LIST_DIR}/echo_peer.cpp)
target_link_libraries(norva-jack-echo PRIVATE ${NORVA_LIBREMIDI_TARGET})
target_compile_options(norva-jack-echo PRIVATE ${NORVA_LIBREMIDI_TSAN_QUIET})

add_library(norva_jack_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/jack_fixture.cpp)
target_include_directories(norva_jack_fixture PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(norva_jack_fixture PUBLIC ${NORVA_LIBREMIDI_TARGET})
target_compile_options(norva_jack_fixture PUBLIC ${NORVA_LIBREMIDI_TSAN_QUIET})
target_compile_definitions(norva_jack_fixture PRIVATE NORVA_JACK_ECHO="$<TARGET_FILE:norva-jack-echo>"
                                                      NORVA_HOST="$<TARGET_FILE:norva-host>")
add_dependencies(norva_jack_fixture norva-jack-echo norva-host)

# What ThreadSanitizer cannot see inside libjack; the rest of TSAN_OPTIONS as scripts/test.sh sets them.
set(norva_jack_environment "")
if(NORVA_SANITIZE STREQUAL "thread")
  set(norva_jack_environment
      "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp")
endif()

function(norva_add_jack_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE norva_jack_fixture norva_test_support norva_midi_libremidi
                                        GTest::gtest_main GTest::gmock)
  # Each case starts a server of its own, under its own name; one at a time, as JACK allows only a
  # few servers per machine.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES LABELS "jack" TIMEOUT 120 RESOURCE_LOCK jack_server
                                  ENVIRONMENT "${norva_jack_environment}")
endfunction()

norva_add_jack_test(jack_host_tests ${CMAKE_CURRENT_LIST_DIR}/host_jack_test.cpp)
norva_add_jack_test(jack_object_tests ${CMAKE_CURRENT_LIST_DIR}/object_jack_test.cpp)
# Real threads on JACK's clock; meant for the ThreadSanitizer build, like devices_tsan_tests.
norva_add_jack_test(jack_tsan_tests ${CMAKE_CURRENT_LIST_DIR}/stress_jack_test.cpp)
# What the input path allocates and locks on JACK's process thread; a program of its own, as it
# replaces operator new and pthread_mutex_lock.
norva_add_jack_test(jack_midi_thread_tests ${CMAKE_CURRENT_LIST_DIR}/midi_thread_jack_test.cpp
                    ${PROJECT_SOURCE_DIR}/tests/devices/midi_thread_probe.cpp)
target_link_libraries(jack_midi_thread_tests PRIVATE ${CMAKE_DL_LIBS})
