# The morphing sprite cloud: shape files, morphs, sprites, requests.
add_executable(morph_objects_test ${CMAKE_CURRENT_LIST_DIR}/Morph_Objects_Test.cpp)
target_link_libraries(morph_objects_test PRIVATE glowsaver_core GTest::gtest_main)
gtest_discover_tests(morph_objects_test PROPERTIES LABELS unit)
