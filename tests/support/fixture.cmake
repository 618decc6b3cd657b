# The test fixture: an object on the virtual clock with a simulated rig. Built once, for the tests
# and the benchmarks alike.
include_guard(GLOBAL)
include(${PROJECT_SOURCE_DIR}/cmake/NorvaGoogleTest.cmake)

add_library(norva_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/fixture.cpp)
target_include_directories(norva_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(norva_test_support PUBLIC norva_objects norva_runtime norva_sim GTest::gtest)
norva_warn(norva_test_support)
