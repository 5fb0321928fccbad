# The text overlays: their texts, the glyph quads and what each overlay draws,
# with a recording GL table.
add_executable(overlays_test ${CMAKE_CURRENT_LIST_DIR}/Overlays_Test.cpp)
target_link_libraries(overlays_test PRIVATE glowsaver_core GTest::gtest_main)
gtest_discover_tests(overlays_test PROPERTIES LABELS unit)
