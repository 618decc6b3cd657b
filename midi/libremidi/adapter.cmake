# The libremidi adapter, included from midi/CMakeLists.txt.
#
# NORVA_LIBREMIDI: AUTO (default) builds the adapter when libremidi is found and says in one line
# when it is left out; ON makes a missing libremidi an error; OFF leaves the adapter out.
#
# The adapter is compiled into the MIDI layer (norva_midi), whose default system it then is: the
# plug-in talks to the machine's MIDI inside any host that chooses no system.
#
# Whatever the outcome, the INTERFACE target norva_midi_system exists: a program that may run on
# the real MIDI system links it and reads NORVA_HAVE_LIBREMIDI (1 or 0) to know whether it can
# call midi::libremidi_backend::make_system(). The CMake variable NORVA_HAVE_LIBREMIDI says the same.
include(${PROJECT_SOURCE_DIR}/cmake/NorvaLibremidi.cmake)

string(TOUPPER "${NORVA_LIBREMIDI}" norva_libremidi_mode)
if(NOT norva_libremidi_mode MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "NORVA_LIBREMIDI must be AUTO, ON or OFF, not '${NORVA_LIBREMIDI}'")
endif()

set(norva_libremidi_target "")
if(norva_libremidi_mode STREQUAL "OFF")
  message(STATUS "libremidi adapter left out (NORVA_LIBREMIDI=OFF): this build has no system MIDI")
else()
  if(norva_libremidi_mode STREQUAL "ON" AND NORVA_LIBREMIDI_FETCH)
    set(norva_libremidi_may_fetch TRUE)
  else()
    set(norva_libremidi_may_fetch FALSE)
  endif()
  norva_provide_libremidi(norva_libremidi_target norva_libremidi_origin ${norva_libremidi_may_fetch})
  if(NOT norva_libremidi_target)
    if(norva_libremidi_mode STREQUAL "ON")
      message(FATAL_ERROR "NORVA_LIBREMIDI=ON but libremidi 5.4 was not found. To provide it, "
                          "${NORVA_LIBREMIDI_HOW_TO}. Or configure with -DNORVA_LIBREMIDI=AUTO or OFF "
                          "to build without system MIDI.")
    endif()
    message(STATUS "libremidi adapter left out: libremidi 5.4 not found, so this build has no system MIDI "
                   "(to build with it, ${NORVA_LIBREMIDI_HOW_TO})")
  endif()
endif()

add_library(norva_midi_system INTERFACE)
target_link_libraries(norva_midi_system INTERFACE norva_midi)

if(norva_libremidi_target)
  message(STATUS "libremidi adapter built with ${norva_libremidi_origin}")
  # Compiled apart (against libremidi) and linked, whole, into the shared MIDI layer only, so that
  # one copy of the adapter and of libremidi exists in a process.
  add_library(norva_midi_adapter OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/apis.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config.cpp
    ${CMAKE_CURRENT_LIST_DIR}/context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jack/context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jack/shared_client.cpp
    ${CMAKE_CURRENT_LIST_DIR}/observer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/midi_in.cpp
    ${CMAKE_CURRENT_LIST_DIR}/midi_out.cpp
    ${CMAKE_CURRENT_LIST_DIR}/libremidi_system.cpp)
  set_target_properties(norva_midi_adapter PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_features(norva_midi_adapter PUBLIC cxx_std_20)
  target_include_directories(norva_midi_adapter PUBLIC ${PROJECT_SOURCE_DIR})
  # libremidi's headers use atomic_thread_fence, which GCC's ThreadSanitizer warns about in every
  # file that includes them; the warning is about libremidi, not about us.
  if(NORVA_SANITIZE STREQUAL "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(NORVA_LIBREMIDI_TSAN_QUIET -Wno-tsan)
  endif()
  set(NORVA_LIBREMIDI_TSAN_QUIET "${NORVA_LIBREMIDI_TSAN_QUIET}" PARENT_SCOPE)
  target_compile_options(norva_midi_adapter PRIVATE ${NORVA_LIBREMIDI_TSAN_QUIET})
  # libremidi stays private: the adapter's public header does not include it.
  target_link_libraries(norva_midi_adapter PRIVATE ${norva_libremidi_target} Threads::Threads)
  target_link_libraries(norva_midi PRIVATE norva_midi_adapter ${norva_libremidi_target})
  target_compile_definitions(norva_midi PRIVATE NORVA_HAVE_LIBREMIDI=1)

  # The MIDI layer with the adapter in it, for whatever calls the adapter by name.
  add_library(norva_midi_libremidi INTERFACE)
  target_link_libraries(norva_midi_libremidi INTERFACE norva_midi)

  target_link_libraries(norva_midi_system INTERFACE norva_midi_libremidi)
  target_compile_definitions(norva_midi_system INTERFACE NORVA_HAVE_LIBREMIDI=1)
  set(NORVA_HAVE_LIBREMIDI 1)
else()
  target_compile_definitions(norva_midi PRIVATE NORVA_HAVE_LIBREMIDI=0)
  target_compile_definitions(norva_midi_system INTERFACE NORVA_HAVE_LIBREMIDI=0)
  set(NORVA_HAVE_LIBREMIDI 0)
endif()
# For the folders added after midi/ (apps, tests): whether the adapter is built, and libremidi's
# target for programs of ours that talk to libremidi directly (the JACK tests' peers).
set(NORVA_HAVE_LIBREMIDI ${NORVA_HAVE_LIBREMIDI} PARENT_SCOPE)
set(NORVA_LIBREMIDI_TARGET "${norva_libremidi_target}" PARENT_SCOPE)
