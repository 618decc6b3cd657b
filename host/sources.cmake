target_sources(norva_objects PRIVATE
  ${PROJECT_SOURCE_DIR}/host/atom_text.cpp
  ${PROJECT_SOURCE_DIR}/host/console.cpp
  ${PROJECT_SOURCE_DIR}/host/setting_number.cpp
  ${PROJECT_SOURCE_DIR}/host/work_lock.cpp)
