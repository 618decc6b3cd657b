target_sources(norva_objects PRIVATE
  ${PROJECT_SOURCE_DIR}/display/stubs.cpp)
