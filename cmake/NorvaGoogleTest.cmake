# GoogleTest for the tests: Debian's built libraries, or, where those cannot link (a libc++ build:
# Debian builds them against libstdc++), Debian's googletest sources built here with the project's
# own compiler and standard library. Either way the targets are GTest::gtest, GTest::gtest_main
# and GTest::gmock.
include_guard(GLOBAL)

set(NORVA_GTEST_SOURCE_DIR "" CACHE PATH
    "Build GoogleTest from this source folder (e.g. /usr/src/googletest) instead of using the installed one")

if(NORVA_GTEST_SOURCE_DIR STREQUAL "")
  find_package(GTest REQUIRED)
  return()
endif()

if(NOT EXISTS "${NORVA_GTEST_SOURCE_DIR}/googletest/CMakeLists.txt")
  message(FATAL_ERROR "NORVA_GTEST_SOURCE_DIR=${NORVA_GTEST_SOURCE_DIR} is not a googletest source folder "
                      "(on Debian: apt-get install googletest, then /usr/src/googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest's install rules")
set(BUILD_GMOCK ON CACHE BOOL "GoogleTest with gMock")
# SYSTEM keeps its headers out of our warnings.
add_subdirectory("${NORVA_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_deps/googletest" EXCLUDE_FROM_ALL SYSTEM)
foreach(lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()
message(STATUS "GoogleTest built from ${NORVA_GTEST_SOURCE_DIR}")
