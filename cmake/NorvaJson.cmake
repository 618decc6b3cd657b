# nlohmann-json (header only), from Debian. A cross build looks for packages only under the
# target's root, where Debian installs no copy; the same headers serve every target, so there they
# are copied into the build tree rather than putting the build machine's /usr/include on a cross
# compile's include path.
include_guard(GLOBAL)

find_package(nlohmann_json 3 QUIET)
if(NOT nlohmann_json_FOUND AND CMAKE_CROSSCOMPILING)
  find_path(NORVA_JSON_HOST_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NORVA_JSON_HOST_INCLUDE)
    set(norva_json_include ${CMAKE_BINARY_DIR}/_deps/nlohmann_json/include)
    file(COPY ${NORVA_JSON_HOST_INCLUDE}/nlohmann DESTINATION ${norva_json_include})
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${norva_json_include})
    message(STATUS "nlohmann-json: the headers of ${NORVA_JSON_HOST_INCLUDE}, copied for the cross build")
    return()
  endif()
endif()
# A build for Max on a machine without it fetches it: the package's patchers are written with it.
if(NOT nlohmann_json_FOUND AND NORVA_MAX_PACKAGE)
  include(${PROJECT_SOURCE_DIR}/cmake/NorvaFetch.cmake)
  set(norva_json_repository "https://github.com/nlohmann/json.git")
  norva_fetch_reachable(nlohmann_json "${norva_json_repository}" FETCHCONTENT_SOURCE_DIR_NLOHMANN_JSON)
  FetchContent_Declare(nlohmann_json
    GIT_REPOSITORY "${norva_json_repository}"
    GIT_TAG 9cca280a4d0ccf0c08f47a99aa71d1b0e52f8d03) # v3.11.3
  set(JSON_BuildTests OFF CACHE INTERNAL "")
  set(JSON_Install OFF CACHE INTERNAL "")
  FetchContent_MakeAvailable(nlohmann_json)
  return()
endif()
find_package(nlohmann_json 3 REQUIRED)
