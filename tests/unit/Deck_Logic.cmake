# The manager's arithmetic: keys, folders, command line, thumbnails, Sys
# info figures, order address, stem filter.
add_executable(deck_logic_test ${CMAKE_CURRENT_LIST_DIR}/Deck_Logic_Test.cpp)
target_link_libraries(deck_logic_test PRIVATE saverdeck_core GTest::gtest_main)
gtest_discover_tests(deck_logic_test PROPERTIES LABELS unit)
# The screenshots of the scaled decoding are written by libjpeg (Flat_Jpeg.h).
target_link_libraries(deck_logic_test PRIVATE JPEG::JPEG)
