target_sources(norva_objects PRIVATE
  ${PROJECT_SOURCE_DIR}/auxport/aux_port.cpp
  ${PROJECT_SOURCE_DIR}/auxport/aux_replug.cpp)
