# The generated theme songs (found through GLOWSAVER_TREE), opened by the
# loaders the player tries, and the module writer's packing, tuning and
# limits.
pkg_check_modules(SONG_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SONG_OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
add_executable(theme_songs_test ${CMAKE_CURRENT_LIST_DIR}/Theme_Songs_Test.cpp)
target_link_libraries(theme_songs_test PRIVATE glowsaver_song_xm PkgConfig::SONG_SNDFILE PkgConfig::SONG_OPENMPT
  GTest::gtest_main)
gtest_discover_tests(theme_songs_test
  PROPERTIES LABELS unit
  ENVIRONMENT "GLOWSAVER_TREE=${GLOWSAVER_TREE}")
add_dependencies(theme_songs_test glowsaver_songs)
