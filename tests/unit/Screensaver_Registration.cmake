# Glowsaver's entry in XScreenSaver's list: the text edits and the user's file.
add_executable(screensaver_registration_test ${CMAKE_CURRENT_LIST_DIR}/Screensaver_Registration_Test.cpp)
target_link_libraries(screensaver_registration_test PRIVATE platform GTest::gtest_main)
gtest_discover_tests(screensaver_registration_test PROPERTIES LABELS unit)
