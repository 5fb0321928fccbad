# The object events and the motion of the UFO and the jump gate.
add_executable(object_events_test ${CMAKE_CURRENT_LIST_DIR}/Object_Events_Test.cpp)
target_link_libraries(object_events_test PRIVATE glowsaver_core GTest::gtest_main)
gtest_discover_tests(object_events_test PROPERTIES LABELS unit)
