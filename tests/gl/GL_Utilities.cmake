# The scene lighting and sphere-map switches, read back from a real context;
# the renderer's video memory.
add_executable(gl_utilities_gl_test ${CMAKE_CURRENT_LIST_DIR}/GL_Utilities_Gl_Test.cpp)
target_link_libraries(gl_utilities_gl_test PRIVATE glowsaver_core e2e_support GTest::gtest_main)
gtest_discover_tests(gl_utilities_gl_test PROPERTIES LABELS gl
  ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1" DISCOVERY_TIMEOUT 30)
