# scripts/release-zip.sh: the package for every system, made from per-system archives.
if(CMAKE_CROSSCOMPILING)
  return() # a script of the build machine's, tested there once
endif()
add_test(NAME release.package_for_every_system
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/release_zip_test.sh ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
set_tests_properties(release.package_for_every_system PROPERTIES LABELS "release" TIMEOUT 60)
