# Mipmap levels computed by our own code: level 0, GLU's rounding below it,
# the block's layout and the inputs left to GLU; no display.
add_executable(texture_levels_test ${CMAKE_CURRENT_LIST_DIR}/Texture_Levels_Test.cpp)
target_link_libraries(texture_levels_test PRIVATE glowsaver_core GTest::gtest_main)
gtest_discover_tests(texture_levels_test PROPERTIES LABELS unit)
