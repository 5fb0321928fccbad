# The manager's generated assets (found through GLOWSAVER_TREE): the window
# and TV-out outlines and the skin bitmaps of Manager/saverdeck.res, read
# through the resource module the way the manager reads them.
add_executable(deck_assets_test ${CMAKE_CURRENT_LIST_DIR}/Deck_Assets_Test.cpp)
target_link_libraries(deck_assets_test PRIVATE platform GTest::gtest_main)
gtest_discover_tests(deck_assets_test
  PROPERTIES LABELS unit
  ENVIRONMENT "GLOWSAVER_TREE=${GLOWSAVER_TREE}")
add_dependencies(deck_assets_test saverdeck_resources)
