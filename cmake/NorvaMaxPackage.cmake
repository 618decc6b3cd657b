# NORVA_MAX_PACKAGE=ON (the presets max-macos, max-windows, max-windows-mingw): a Release build of
# the Max package for users, archived by CPack (cmake/NorvaCPack.cmake).
#
# Its sources, pinned by commit: Min-API with its submodules, and libremidi 5.4.2, linked into the
# external. Each is fetched unless a local source is given, as a cache variable or an environment
# variable of the same name: NORVA_MIN_API_DIR (a min-api checkout with its submodules) and
# LIBREMIDI_SOURCE_DIR; FETCHCONTENT_SOURCE_DIR_MIN_API and FETCHCONTENT_SOURCE_DIR_LIBREMIDI work
# as FetchContent has them. Nothing else fetches: without this option the build finds what is
# installed, or goes without.
#
# Included before the MIDI layer and the object, so that they see the sources chosen here.
include_guard(GLOBAL)

option(NORVA_MAX_PACKAGE "Build the Max package for release: fetch Min-API and libremidi (pinned), archive with CPack" OFF)
if(NOT NORVA_MAX_PACKAGE)
  return()
endif()
if(NOT (APPLE OR WIN32))
  message(FATAL_ERROR "NORVA_MAX_PACKAGE builds the Max external, for macOS or Windows only (this is ${CMAKE_SYSTEM_NAME})")
endif()
include(${PROJECT_SOURCE_DIR}/cmake/NorvaFetch.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/NorvaMinApiCheck.cmake)

set(NORVA_MIN_API_GIT_REPOSITORY "https://github.com/Cycling74/min-api.git"
    CACHE STRING "Where a build for Max fetches Min-API from")
set(NORVA_MIN_API_GIT_TAG "99fed50b4cadaf89d0d8b3776f91af0545413d5f"
    CACHE STRING "The Min-API commit a build for Max fetches")

set(NORVA_MIN_API_DIR "" CACHE PATH "A min-api checkout with its submodules, to build against the real Min-API")
norva_local_source(NORVA_MIN_API_DIR)
if(NORVA_MIN_API_DIR STREQUAL "")
  norva_fetch_reachable(min_api "${NORVA_MIN_API_GIT_REPOSITORY}" NORVA_MIN_API_DIR Min-API)
  FetchContent_Declare(min_api
    GIT_REPOSITORY "${NORVA_MIN_API_GIT_REPOSITORY}"
    GIT_TAG "${NORVA_MIN_API_GIT_TAG}"
    GIT_SUBMODULES_RECURSE ON
    # Fetched, not added: a folder without a CMakeLists.txt keeps Min-API's own build (its tests)
    # out; cmake/NorvaMinApi.cmake builds what the object needs of it.
    SOURCE_SUBDIR none)
  FetchContent_MakeAvailable(min_api)
  # Not cached: a later configure with a local source replaces the fetched one.
  set(NORVA_MIN_API_DIR "${min_api_SOURCE_DIR}")
  norva_min_api_check("${NORVA_MIN_API_DIR}") # FETCHCONTENT_SOURCE_DIR_MIN_API may name any folder
else()
  # Before anything is fetched for it: a wrong folder fails at once.
  norva_min_api_check("${NORVA_MIN_API_DIR}")
endif()

# libremidi from its sources, whatever is installed: a system's copy may be a shared library,
# which Max's package would lack.
set(LIBREMIDI_SOURCE_DIR "" CACHE PATH "A libremidi 5.4 source folder to build the MIDI adapter with")
norva_local_source(LIBREMIDI_SOURCE_DIR)
set(NORVA_LIBREMIDI ON)
set(NORVA_LIBREMIDI_FETCH ON)
set(CMAKE_DISABLE_FIND_PACKAGE_libremidi ON)
