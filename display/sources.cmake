target_sources(norva_objects PRIVATE
  ${PROJECT_SOURCE_DIR}/display/text.cpp
  ${PROJECT_SOURCE_DIR}/display/frames.cpp
  ${PROJECT_SOURCE_DIR}/display/frame_members.cpp
  ${PROJECT_SOURCE_DIR}/display/pacing.cpp
  ${PROJECT_SOURCE_DIR}/display/output_queue.cpp
  ${PROJECT_SOURCE_DIR}/display/display_commands.cpp)
