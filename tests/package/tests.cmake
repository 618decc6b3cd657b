# The Max package: reference page, help patch and the assembled package folder.
find_package(pugixml 1.11 REQUIRED CONFIG)

norva_add_test(package_tests
  ${CMAKE_CURRENT_LIST_DIR}/maxref_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_patch_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/package_folder_test.cpp)
target_link_libraries(package_tests PRIVATE norva_package_notes pugixml::pugixml nlohmann_json::nlohmann_json)
target_compile_definitions(package_tests PRIVATE
  NORVA_PACKAGE_DIR="${NORVA_PACKAGE_DIR}"
  NORVA_PACKAGE_SOURCES="${PROJECT_SOURCE_DIR}/package"
  NORVA_HELP_PATCH="${PROJECT_SOURCE_DIR}/package/korvane.norva.maxhelp"
  NORVA_EXAMPLES="${PROJECT_SOURCE_DIR}/examples"
  NORVA_README="${PROJECT_SOURCE_DIR}/README.md"
  NORVA_VERSION="${PROJECT_VERSION}")
# The folder tests read what the build assembled.
add_dependencies(package_tests package_folder)
