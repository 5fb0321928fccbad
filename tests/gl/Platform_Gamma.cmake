# The screen's gamma when two runs cover one CRTC, under an Xvfb of the test's
# own: the ramp left on the screen while one still runs and after both end.
add_executable(platform_gamma_gl_test ${CMAKE_CURRENT_LIST_DIR}/Platform_Gamma_Gl_Test.cpp)
target_link_libraries(platform_gamma_gl_test PRIVATE glowsaver_core e2e_support PkgConfig::XCB_RANDR GTest::gtest_main)
gtest_discover_tests(platform_gamma_gl_test PROPERTIES LABELS gl DISCOVERY_TIMEOUT 30)
