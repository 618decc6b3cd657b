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
find_package(nlohmann_json 3 REQUIRED)
