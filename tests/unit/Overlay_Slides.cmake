# The overlay slides on the virtual clock's grid.
add_executable(overlay_slides_test ${CMAKE_CURRENT_LIST_DIR}/Overlay_Slides_Test.cpp)
target_link_libraries(overlay_slides_test PRIVATE glowsaver_core GTest::gtest_main)
gtest_discover_tests(overlay_slides_test PROPERTIES LABELS unit)
