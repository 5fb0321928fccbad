# Mipmap levels computed by our own code against gluBuild2DMipmaps on a real
# context, level by level and byte for byte.
add_executable(texture_levels_gl_test ${CMAKE_CURRENT_LIST_DIR}/Texture_Levels_Gl_Test.cpp)
target_link_libraries(texture_levels_gl_test PRIVATE glowsaver_core e2e_support GTest::gtest_main)
add_dependencies(texture_levels_gl_test glowsaver_resources)
gtest_discover_tests(texture_levels_gl_test PROPERTIES LABELS gl
  ENVIRONMENT "GLOWSAVER_TREE=${GLOWSAVER_TREE}" ENVIRONMENT_MODIFICATION "LIBGL_ALWAYS_SOFTWARE=set:1" DISCOVERY_TIMEOUT 30)
