# The objects of the show: the blob group's meshes and the morphing sprite cloud.
target_sources(glowsaver_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Blob_Unit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Morphing_3D_obj.cpp
)
