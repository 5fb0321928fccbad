# The skinned window of both programs on the offscreen display, with a
# resource module the test writes; once at a device pixel ratio of 1 and
# once at 2.
add_executable(skinned_window_test ${CMAKE_CURRENT_LIST_DIR}/Skinned_Window_Test.cpp)
target_link_libraries(skinned_window_test PRIVATE platform GTest::gtest_main PkgConfig::LIBZIP)
gtest_discover_tests(skinned_window_test
  PROPERTIES LABELS unit
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
# One variable a property: the discovered tests' properties are lists, and
# a second variable in ENVIRONMENT would be lost.
gtest_discover_tests(skinned_window_test
  TEST_PREFIX "Dpr_2."
  PROPERTIES LABELS unit
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
  ENVIRONMENT_MODIFICATION "QT_SCALE_FACTOR=set:2")
