target_sources(norva_objects PRIVATE
  ${PROJECT_SOURCE_DIR}/devices/registry.cpp
  ${PROJECT_SOURCE_DIR}/devices/inbound.cpp
  ${PROJECT_SOURCE_DIR}/devices/inbound_queue.cpp
  ${PROJECT_SOURCE_DIR}/devices/firmware.cpp
  ${PROJECT_SOURCE_DIR}/devices/identity_reply.cpp
  ${PROJECT_SOURCE_DIR}/devices/identity.cpp
  ${PROJECT_SOURCE_DIR}/devices/handshake.cpp)
