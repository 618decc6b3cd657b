# Programs of a Windows cross build run under wine (the toolchain's emulator), through
# cmake/wine-run.sh, in a prefix of this build's own: never the user's ~/.wine.
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
  set(NORVA_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE INTERNAL "The wine prefix of this build")
  set(CMAKE_CROSSCOMPILING_EMULATOR bash ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${NORVA_WINEPREFIX}
      ${CMAKE_CROSSCOMPILING_EMULATOR})
  message(STATUS "Windows programs run under ${CMAKE_CROSSCOMPILING_EMULATOR}")
endif()
