# min_api.max_load: korvane.norva.mxe64 loaded as Max loads it, against stand-ins for the Max DLLs
# it imports (MaxAPI.dll, MaxAudio.dll, jitlib.dll), built here beside the test program, where
# Windows looks for a loaded DLL's imports. Included from cmake/NorvaMinApi.cmake in a Windows
# build with tests.
set(norva_max_load_dir ${CMAKE_CURRENT_LIST_DIR})

add_library(norva_standin_max_api SHARED ${norva_max_load_dir}/max_api.cpp ${norva_max_load_dir}/MaxAPI.def)
target_include_directories(norva_standin_max_api PRIVATE ${PROJECT_SOURCE_DIR})
# Max's own types, from max-sdk-base's headers.
target_link_libraries(norva_standin_max_api PRIVATE norva_min_api)
add_library(norva_standin_max_audio SHARED ${norva_max_load_dir}/max_audio.cpp)
add_library(norva_standin_jitlib SHARED ${norva_max_load_dir}/jitlib.cpp)
foreach(pair norva_standin_max_api:MaxAPI norva_standin_max_audio:MaxAudio norva_standin_jitlib:jitlib)
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 target)
  list(GET pair 1 name)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${name} CXX_STANDARD 20)
  norva_warn(${target})
endforeach()

add_executable(norva_max_load_test ${norva_max_load_dir}/max_load_test.cpp)
target_include_directories(norva_max_load_test PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(norva_max_load_test PRIVATE norva_standin_max_api)
set_target_properties(norva_max_load_test PROPERTIES CXX_STANDARD 20)
norva_warn(norva_max_load_test)
# Loaded by the external, not by the program.
add_dependencies(norva_max_load_test norva_standin_max_audio norva_standin_jitlib norva_max_external)

add_test(NAME min_api.max_load COMMAND norva_max_load_test $<TARGET_FILE:norva_max_external>)
set_tests_properties(min_api.max_load PROPERTIES LABELS "min_api" TIMEOUT 120)
