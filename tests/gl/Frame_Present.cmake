# A picture scaled up band by band into a real X window through shared
# memory, read back from the server against the whole picture scaled at once.
add_executable(frame_present_gl_test ${CMAKE_CURRENT_LIST_DIR}/Frame_Present_Gl_Test.cpp)
target_link_libraries(frame_present_gl_test PRIVATE glowsaver_core e2e_support GTest::gtest_main)
gtest_discover_tests(frame_present_gl_test PROPERTIES LABELS gl DISCOVERY_TIMEOUT 30)
