# The engine's output with the generated theme songs (found through
# GLOWSAVER_TREE): the default settings leave every song as it is, the
# loudest settings never pass full scale.
add_executable(sound_output_test ${CMAKE_CURRENT_LIST_DIR}/Sound_Output_Test.cpp)
target_link_libraries(sound_output_test PRIVATE glowsaver_core PkgConfig::SOUND_LIBS GTest::gtest_main)
gtest_discover_tests(sound_output_test
  PROPERTIES LABELS unit
  ENVIRONMENT "GLOWSAVER_TREE=${GLOWSAVER_TREE}")
add_dependencies(sound_output_test glowsaver_songs)
