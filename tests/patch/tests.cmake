# The shipped patchers played as Max plays them, around a real korvane.norva box (label "patch").
add_library(norva_patch_player STATIC
  ${CMAKE_CURRENT_LIST_DIR}/max_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/patcher_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flow_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interface_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/passive_boxes.cpp)
target_include_directories(norva_patch_player PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(norva_patch_player PUBLIC norva_runtime nlohmann_json::nlohmann_json)

# norva_add_patch_test(NAME source...): as norva_add_test, labelled "patch" as well.
function(norva_add_patch_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE norva_patch_player norva_test_support GTest::gtest_main GTest::gmock)
  norva_warn(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES TEST_LIST ${name}_cases)
  # Discovery passes a property's value as one word: the two labels are given after it.
  set(labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels} "foreach(case IN LISTS ${name}_cases)\n"
                       "  set_tests_properties(\${case} PROPERTIES LABELS \"unit;patch\")\n"
                       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
endfunction()

norva_add_patch_test(patch_player_tests ${CMAKE_CURRENT_LIST_DIR}/max_objects_test.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/mini_patch.cpp)

norva_add_patch_test(patch_play_tests ${CMAKE_CURRENT_LIST_DIR}/played_patch.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/help_patch_play_test.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/setlist_play_test.cpp)
target_compile_definitions(patch_play_tests PRIVATE
  NORVA_HELP_PATCH="${NORVA_PACKAGE_DIR}/help/korvane.norva.maxhelp"
  NORVA_SETLIST_PATCH="${NORVA_PACKAGE_DIR}/examples/korvane.setlist.maxpat")
# The patchers played are those the build assembled.
add_dependencies(patch_play_tests package_folder)
