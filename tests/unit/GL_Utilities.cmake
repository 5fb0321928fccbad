# The GL and system utilities: gamma ramp tables and the gamma file, the
# folders of ended runs, the probes, the screen metrics, the toggles.
add_executable(gl_utilities_test ${CMAKE_CURRENT_LIST_DIR}/GL_Utilities_Test.cpp)
target_link_libraries(gl_utilities_test PRIVATE glowsaver_core GTest::gtest_main)
gtest_discover_tests(gl_utilities_test PROPERTIES LABELS unit)
