target_sources(norva_objects PRIVATE
  ${PROJECT_SOURCE_DIR}/connection/port_classification.cpp
  ${PROJECT_SOURCE_DIR}/connection/auto_connect.cpp
  ${PROJECT_SOURCE_DIR}/connection/monitoring.cpp
  ${PROJECT_SOURCE_DIR}/connection/reopen.cpp
  ${PROJECT_SOURCE_DIR}/connection/replug.cpp
  ${PROJECT_SOURCE_DIR}/connection/replug_evidence.cpp
  ${PROJECT_SOURCE_DIR}/connection/device_counts.cpp)
