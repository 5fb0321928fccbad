# The skinned windows' frame arithmetic: the layout of the pieces for the
# manager's and the settings dialog's parameters, the stacking, the random
# choices and the opening animation.
add_executable(skin_frame_test ${CMAKE_CURRENT_LIST_DIR}/Skin_Frame_Test.cpp)
target_link_libraries(skin_frame_test PRIVATE platform GTest::gtest_main)
gtest_discover_tests(skin_frame_test PROPERTIES LABELS unit)
