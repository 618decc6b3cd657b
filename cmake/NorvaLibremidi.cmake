# Finding libremidi 5.4 for the MIDI adapter.
#
# norva_provide_libremidi(<target-var> <origin-var> <may-fetch>) sets <target-var> to the libremidi
# target to link (empty when there is none) and <origin-var> to where it came from, in this order:
#   1. an installed libremidi: find_package(libremidi 5.4), which exports the target `libremidi`;
#   2. a source folder given as LIBREMIDI_SOURCE_DIR, added with add_subdirectory
#      (target `libremidi`, alias `libremidi::libremidi`);
#   3. only when <may-fetch> is true (NORVA_LIBREMIDI=ON with NORVA_LIBREMIDI_FETCH=ON): FetchContent of
#      NORVA_LIBREMIDI_GIT_TAG from NORVA_LIBREMIDI_GIT_REPOSITORY (FETCHCONTENT_SOURCE_DIR_LIBREMIDI
#      giving a local copy instead).
include_guard(GLOBAL)

set(LIBREMIDI_SOURCE_DIR "" CACHE PATH "A libremidi 5.4 source folder to build the MIDI adapter with")
option(NORVA_LIBREMIDI_FETCH "With NORVA_LIBREMIDI=ON, download libremidi when it is not found" OFF)
set(NORVA_LIBREMIDI_GIT_REPOSITORY "https://github.com/celtera/libremidi.git"
    CACHE STRING "Where NORVA_LIBREMIDI_FETCH downloads libremidi from")
# v5.4.2, by commit: a tag can be moved.
set(NORVA_LIBREMIDI_GIT_TAG "6e3e8af0d80291fbd1ca10907aa7ceb13491afa9"
    CACHE STRING "The libremidi commit NORVA_LIBREMIDI_FETCH downloads (v5.4.2)")

# How to provide libremidi, for the messages.
set(NORVA_LIBREMIDI_HOW_TO
    "install libremidi 5.4.2 into a prefix and pass -DCMAKE_PREFIX_PATH=<prefix>, or pass -DLIBREMIDI_SOURCE_DIR=<libremidi source folder>, or (with network) -DNORVA_LIBREMIDI=ON -DNORVA_LIBREMIDI_FETCH=ON; see \"Building with libremidi\" in README.md")

# libremidi's options for a build from source; a value already in the cache (the user's) stays.
macro(_norva_libremidi_source_options)
  set(LIBREMIDI_EXAMPLES OFF CACHE BOOL "libremidi examples")
  set(LIBREMIDI_TESTS OFF CACHE BOOL "libremidi tests")
  set(LIBREMIDI_NO_BOOST ON CACHE BOOL "libremidi without Boost: message bytes in a std::vector")
  set(LIBREMIDI_NO_PIPEWIRE ON CACHE BOOL "libremidi without its PipeWire backend")
  # Linked statically into our libraries and the external. On Windows its dllexports would put
  # libremidi into the MIDI layer's DLL exports (and keep GNU ld from exporting the layer's own).
  set(LIBREMIDI_NO_EXPORTS ON CACHE BOOL "libremidi without dllexport")
  # On Windows, WinMM only: the UWP and Windows MIDI Services backends need C++/WinRT, which
  # libremidi would otherwise download.
  set(LIBREMIDI_NO_WINUWP ON CACHE BOOL "libremidi without its UWP backend")
  set(LIBREMIDI_NO_WINMIDI ON CACHE BOOL "libremidi without its Windows MIDI Services backend")
  set(LIBREMIDI_DOWNLOAD_CPPWINRT OFF CACHE BOOL "libremidi downloads no C++/WinRT")
endmacro()

function(_norva_libremidi_target out)
  if(TARGET libremidi)
    set(${out} libremidi PARENT_SCOPE)
  elseif(TARGET libremidi::libremidi)
    set(${out} libremidi::libremidi PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(norva_provide_libremidi target_var origin_var may_fetch)
  set(${target_var} "" PARENT_SCOPE)
  set(${origin_var} "" PARENT_SCOPE)

  find_package(libremidi 5.4 CONFIG QUIET)
  if(libremidi_FOUND)
    _norva_libremidi_target(found)
    if(found)
      get_target_property(imported ${found} IMPORTED)
      get_target_property(aliased ${found} ALIASED_TARGET)
      if(imported AND NOT aliased)
        # Seen from every folder that links the adapter.
        set_target_properties(${found} PROPERTIES IMPORTED_GLOBAL TRUE)
      endif()
      set(${target_var} ${found} PARENT_SCOPE)
      set(${origin_var} "libremidi ${libremidi_VERSION} installed at ${libremidi_DIR}" PARENT_SCOPE)
      return()
    endif()
  endif()

  if(NOT LIBREMIDI_SOURCE_DIR STREQUAL "")
    if(NOT EXISTS "${LIBREMIDI_SOURCE_DIR}/CMakeLists.txt")
      message(FATAL_ERROR "LIBREMIDI_SOURCE_DIR=${LIBREMIDI_SOURCE_DIR} is not a libremidi source folder "
                          "(it has no CMakeLists.txt)")
    endif()
    _norva_libremidi_source_options()
    add_subdirectory("${LIBREMIDI_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_deps/libremidi-build" EXCLUDE_FROM_ALL)
    _norva_libremidi_target(found)
    if(NOT found)
      message(FATAL_ERROR "LIBREMIDI_SOURCE_DIR=${LIBREMIDI_SOURCE_DIR} made no libremidi target")
    endif()
    set(${target_var} ${found} PARENT_SCOPE)
    set(${origin_var} "libremidi from the source folder ${LIBREMIDI_SOURCE_DIR}" PARENT_SCOPE)
    return()
  endif()

  if(may_fetch)
    include(${PROJECT_SOURCE_DIR}/cmake/NorvaFetch.cmake)
    norva_fetch_reachable(libremidi "${NORVA_LIBREMIDI_GIT_REPOSITORY}" LIBREMIDI_SOURCE_DIR libremidi)
    FetchContent_Declare(libremidi
      GIT_REPOSITORY "${NORVA_LIBREMIDI_GIT_REPOSITORY}"
      GIT_TAG "${NORVA_LIBREMIDI_GIT_TAG}")
    _norva_libremidi_source_options()
    FetchContent_MakeAvailable(libremidi)
    _norva_libremidi_target(found)
    if(NOT found)
      message(FATAL_ERROR "the fetched libremidi ${NORVA_LIBREMIDI_GIT_TAG} made no libremidi target")
    endif()
    set(${target_var} ${found} PARENT_SCOPE)
    if(FETCHCONTENT_SOURCE_DIR_LIBREMIDI)
      set(${origin_var} "libremidi from FETCHCONTENT_SOURCE_DIR_LIBREMIDI=${FETCHCONTENT_SOURCE_DIR_LIBREMIDI}" PARENT_SCOPE)
    else()
      set(${origin_var} "libremidi ${NORVA_LIBREMIDI_GIT_TAG} fetched from ${NORVA_LIBREMIDI_GIT_REPOSITORY}"
          PARENT_SCOPE)
    endif()
  endif()
endfunction()
