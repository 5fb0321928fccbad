# The manager's transfers: the progress texts, the order of an update's
# requests, the server paths of hostile names, and the HTTP client's limits
# against a tiny in-process server.
add_executable(deck_transfer_test ${CMAKE_CURRENT_LIST_DIR}/Deck_Transfer_Test.cpp)
target_link_libraries(deck_transfer_test PRIVATE saverdeck_core GTest::gtest_main)
gtest_discover_tests(deck_transfer_test PROPERTIES LABELS unit)
