# The POINTS outline format of the shaped windows.
add_executable(points_outline_test ${CMAKE_CURRENT_LIST_DIR}/Points_Outline_Test.cpp)
target_link_libraries(points_outline_test PRIVATE platform GTest::gtest_main)
gtest_discover_tests(points_outline_test PROPERTIES LABELS unit)
