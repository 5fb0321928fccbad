# The show's objects drawn alone on a real context: the UFO models, the jump
# gate, the blob group's kinds.
add_executable(objects_gl_test ${CMAKE_CURRENT_LIST_DIR}/Objects_Gl_Test.cpp)
target_link_libraries(objects_gl_test PRIVATE glowsaver_core e2e_support Qt6::Gui GTest::gtest_main)
target_compile_definitions(objects_gl_test PRIVATE GLOWSAVER_ACTUAL_DIR="${CMAKE_CURRENT_BINARY_DIR}/objects-actual")
gtest_discover_tests(objects_gl_test PROPERTIES LABELS gl ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1" DISCOVERY_TIMEOUT 30)
