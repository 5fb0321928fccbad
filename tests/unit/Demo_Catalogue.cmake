# The manager's demonstration catalogue (Manager/demo-catalogue/ of the tree,
# found through GLOWSAVER_TREE): the catalogue file's keys, the stems, the
# descriptions and the screenshots as the manager will read them. Only where
# the build makes the catalogue (not in sanitizer or fuzzing builds).
if(TARGET saverdeck_demo_catalogue)
  add_executable(demo_catalogue_test ${CMAKE_CURRENT_LIST_DIR}/Demo_Catalogue_Test.cpp)
  target_link_libraries(demo_catalogue_test PRIVATE saverdeck_core GTest::gtest_main)
  gtest_discover_tests(demo_catalogue_test
    PROPERTIES LABELS unit
    ENVIRONMENT "GLOWSAVER_TREE=${GLOWSAVER_TREE}")
  add_dependencies(demo_catalogue_test saverdeck_demo_catalogue)
endif()
