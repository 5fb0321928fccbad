# The manager's transfers: the progress texts, the order of an update's
# requests, the server paths of hostile names, the HTTP client's limits
# against a tiny in-process server, and what the transfer windows say when
# a transfer fails (Qt's offscreen platform).
add_executable(deck_transfer_test ${CMAKE_CURRENT_LIST_DIR}/Deck_Transfer_Test.cpp)
target_link_libraries(deck_transfer_test PRIVATE saverdeck_core GTest::gtest_main)
gtest_discover_tests(deck_transfer_test PROPERTIES LABELS unit)
