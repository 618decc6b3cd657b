# The Max package: reference page, help patch and the assembled package folder.
set(norva_package_test_definitions
  NORVA_PACKAGE_DIR="${NORVA_PACKAGE_DIR}"
  NORVA_PACKAGE_SOURCES="${PROJECT_SOURCE_DIR}/package"
  NORVA_HELP_PATCH="${NORVA_PACKAGE_DIR}/help/korvane.norva.maxhelp"
  NORVA_EXAMPLES="${PROJECT_SOURCE_DIR}/examples"
  NORVA_README="${PROJECT_SOURCE_DIR}/README.md"
  NORVA_VERSION="${PROJECT_VERSION}")

norva_add_test(package_tests
  ${CMAKE_CURRENT_LIST_DIR}/help_patch_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/package_folder_test.cpp)
target_link_libraries(package_tests PRIVATE norva_package_notes nlohmann_json::nlohmann_json)
target_compile_definitions(package_tests PRIVATE ${norva_package_test_definitions})
# The folder tests read what the build assembled.
add_dependencies(package_tests package_folder)

# The reference page is read as XML, with pugixml, which Debian builds for Linux only.
if(CMAKE_CROSSCOMPILING)
  find_package(pugixml 1.11 QUIET CONFIG)
else()
  find_package(pugixml 1.11 REQUIRED CONFIG)
endif()
if(pugixml_FOUND)
  norva_add_test(reference_page_tests ${CMAKE_CURRENT_LIST_DIR}/maxref_test.cpp)
  target_link_libraries(reference_page_tests PRIVATE norva_package_notes pugixml::pugixml nlohmann_json::nlohmann_json)
  target_compile_definitions(reference_page_tests PRIVATE ${norva_package_test_definitions})
  add_dependencies(reference_page_tests package_folder)
else()
  message(STATUS "reference_page_tests left out: no pugixml for ${CMAKE_SYSTEM_NAME} (Debian builds it "
                 "for Linux only); the Linux build tests the same page")
endif()

# The setlist example and the generator of the package's patchers.
norva_add_test(package_patcher_tests ${CMAKE_CURRENT_LIST_DIR}/example_patch_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/patch_description_test.cpp)
target_link_libraries(package_patcher_tests PRIVATE norva_patchgen nlohmann_json::nlohmann_json)
target_compile_definitions(package_patcher_tests PRIVATE
  NORVA_EXAMPLE_PATCH="${NORVA_PACKAGE_DIR}/examples/korvane.setlist.maxpat")
add_dependencies(package_patcher_tests package_folder)

# The layout of the Max patchers the package ships, measured with Arial's metrics (Liberation Sans
# has the same) and drawn with cairo. Built only where cairo, FreeType and the font are found,
# and not when cross-compiling (there is no cairo for the target).
if(NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(NORVA_CAIRO QUIET IMPORTED_TARGET cairo freetype2)
  endif()
  find_file(NORVA_ARIAL_METRICS_FONT LiberationSans-Regular.ttf
    PATHS /usr/share/fonts/truetype/liberation /usr/share/fonts/liberation-sans /usr/share/fonts/liberation
          /usr/local/share/fonts /opt/homebrew/share/fonts
    NO_DEFAULT_PATH)
endif()
if(CMAKE_CROSSCOMPILING)
  message(STATUS "Patcher layout test: skipped when cross-compiling")
elseif(NOT NORVA_CAIRO_FOUND)
  message(STATUS "Patcher layout test: skipped, cairo or FreeType not found (Debian: libcairo2-dev)")
elseif(NOT NORVA_ARIAL_METRICS_FONT)
  message(STATUS "Patcher layout test: skipped, LiberationSans-Regular.ttf not found (Debian: fonts-liberation)")
else()
  message(STATUS "Patcher layout test: with ${NORVA_ARIAL_METRICS_FONT}")
  add_library(norva_patch_layout STATIC ${CMAKE_CURRENT_LIST_DIR}/patch_layout.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/patch_render.cpp)
  target_link_libraries(norva_patch_layout PUBLIC PkgConfig::NORVA_CAIRO nlohmann_json::nlohmann_json)
  target_include_directories(norva_patch_layout PRIVATE ${PROJECT_SOURCE_DIR}/apps/norva-package)
  norva_warn(norva_patch_layout)
  # Draws the PNGs of docs/ and the package icon: see "The Max package" in the README.
  add_executable(norva-render-patch ${CMAKE_CURRENT_LIST_DIR}/render_patch.cpp)
  target_link_libraries(norva-render-patch PRIVATE norva_patch_layout)
  norva_warn(norva-render-patch)
  # cmake --build <build> --target norva_patch_pictures: redraws docs/help-*.png,
  # docs/example-setlist.png and package/icon.png from what the build wrote.
  add_custom_target(norva_patch_pictures
    COMMAND norva-render-patch ${NORVA_ARIAL_METRICS_FONT} ${NORVA_PACKAGE_DIR}/help/korvane.norva.maxhelp
            ${PROJECT_SOURCE_DIR}/docs/help ${NORVA_PACKAGE_DIR}/docs/korvane.norva.maxref.xml
    COMMAND norva-render-patch ${NORVA_ARIAL_METRICS_FONT} ${NORVA_PACKAGE_DIR}/examples/korvane.setlist.maxpat
            ${PROJECT_SOURCE_DIR}/docs/example-setlist
    COMMAND norva-render-patch ${NORVA_ARIAL_METRICS_FONT} --icon ${PROJECT_SOURCE_DIR}/package/icon.png
    DEPENDS package_folder
    COMMENT "Drawing the help patch, the example patcher and the package icon"
    VERBATIM)

  norva_add_test(patch_layout_tests ${CMAKE_CURRENT_LIST_DIR}/patch_layout_test.cpp)
  target_link_libraries(patch_layout_tests PRIVATE norva_patch_layout)
  target_compile_definitions(patch_layout_tests PRIVATE
    NORVA_PACKAGE_DIR="${NORVA_PACKAGE_DIR}"
    NORVA_ARIAL_METRICS_FONT="${NORVA_ARIAL_METRICS_FONT}"
    NORVA_LAYOUT_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures"
    NORVA_LAYOUT_RENDER_DIR="${CMAKE_CURRENT_BINARY_DIR}/patch_layout")
  add_dependencies(patch_layout_tests package_folder)
endif()
