norva_add_test(object_tests
  ${CMAKE_CURRENT_LIST_DIR}/surface_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/work_lock_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics_test.cpp)

# The object's files use only names the real Min-API has: the kit's host side is not on their
# include path, and they include nothing from platform/ by a path of their own either.
add_test(NAME object.includes_nothing_of_the_platform
         COMMAND sh -c "! grep -rn '#include \"platform/' source connection devices display auxport host"
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(object.includes_nothing_of_the_platform PROPERTIES LABELS "unit")

# Threads on the real clock; meant for the ThreadSanitizer build.
norva_add_test(object_tsan_tests ${CMAKE_CURRENT_LIST_DIR}/teardown_stress_test.cpp)
