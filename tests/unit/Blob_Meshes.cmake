# The blob group's meshes: the sphere, its phases and the tentacle segment.
add_executable(blob_meshes_test ${CMAKE_CURRENT_LIST_DIR}/Blob_Meshes_Test.cpp)
target_link_libraries(blob_meshes_test PRIVATE glowsaver_core GTest::gtest_main)
gtest_discover_tests(blob_meshes_test PROPERTIES LABELS unit)
