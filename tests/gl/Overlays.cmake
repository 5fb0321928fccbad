# The text overlays drawn by the deterministic mode after their keys, in the
# places the overlays are meant for; and, composed here on a real context,
# the blending of the texts after the help panel and the credit lines that
# replace every other overlay.
add_executable(overlays_gl_test ${CMAKE_CURRENT_LIST_DIR}/Overlays_Gl_Test.cpp)
target_link_libraries(overlays_gl_test PRIVATE glowsaver_core e2e_support Qt6::Gui GTest::gtest_main)
target_compile_definitions(overlays_gl_test PRIVATE
  GLOWSAVER_ACTUAL_DIR="${CMAKE_CURRENT_BINARY_DIR}/overlays-actual")
add_dependencies(overlays_gl_test glowsaver glowsaver_resources)
gtest_discover_tests(overlays_gl_test PROPERTIES LABELS gl
  ENVIRONMENT "GLOWSAVER_TREE=${GLOWSAVER_TREE}" ENVIRONMENT_MODIFICATION "LIBGL_ALWAYS_SOFTWARE=set:1" DISCOVERY_TIMEOUT 30)
