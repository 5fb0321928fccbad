# The settings dialog's frame in the generated resource library (found
# through GLOWSAVER_TREE), read the way the dialog reads it, beside the
# manager's skin it is a sibling of.
add_executable(dialog_assets_test ${CMAKE_CURRENT_LIST_DIR}/Dialog_Assets_Test.cpp)
target_link_libraries(dialog_assets_test PRIVATE platform GTest::gtest_main)
gtest_discover_tests(dialog_assets_test
  PROPERTIES LABELS unit
  ENVIRONMENT "GLOWSAVER_TREE=${GLOWSAVER_TREE}")
add_dependencies(dialog_assets_test glowsaver_resources saverdeck_resources)
