# The project's warnings, carried by each of its targets: norva_warn(<target>...) links
# norva_warnings, privately. Libraries of others (libremidi, GoogleTest) never link it, so their
# warnings stay theirs.
include_guard(GLOBAL)

add_library(norva_warnings INTERFACE)
if(MSVC)
  target_compile_options(norva_warnings INTERFACE /W3 $<$<BOOL:${NORVA_WERROR}>:/WX>) # the Max external alone builds with MSVC
else()
  target_compile_options(norva_warnings INTERFACE -Wall -Wextra -Wshadow $<$<BOOL:${NORVA_WERROR}>:-Werror>)
endif()
# GCC 12 at -O3 warns about libstdc++'s own string concatenation ("x" + s), a false positive fixed
# in GCC 13.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(norva_warnings INTERFACE -Wno-restrict)
endif()
# MIN_FUNCTION captures `this` in every handler, as Min externals do, used or not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(norva_warnings INTERFACE -Wno-unused-lambda-capture)
endif()

function(norva_warn)
  foreach(target ${ARGN})
    target_link_libraries(${target} PRIVATE norva_warnings)
  endforeach()
endfunction()
