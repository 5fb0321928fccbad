# The settings dialog's layout on the offscreen display (the test chooses it)
# with the generated resource library of the build's install tree: once at a
# device pixel ratio of 1 and once at 2. One variable per ENVIRONMENT: the
# test discovery passes only the first of a list on.
add_executable(dialog_layout_test ${CMAKE_CURRENT_LIST_DIR}/Dialog_Layout_Test.cpp)
target_link_libraries(dialog_layout_test PRIVATE glowsaver_dialog GTest::gtest_main)
target_compile_definitions(dialog_layout_test PRIVATE GLOWSAVER_TREE_DEFAULT="${GLOWSAVER_TREE}")
add_dependencies(dialog_layout_test glowsaver_resources)
gtest_discover_tests(dialog_layout_test PROPERTIES LABELS unit)
gtest_discover_tests(dialog_layout_test
  TEST_PREFIX "Dpr_2."
  PROPERTIES LABELS unit ENVIRONMENT "QT_SCALE_FACTOR=2")
