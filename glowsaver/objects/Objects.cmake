# The objects of the show: the blob group's meshes.
target_sources(glowsaver_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Blob_Unit.cpp
)
