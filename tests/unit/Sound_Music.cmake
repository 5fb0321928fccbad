# Which song plays: the full-screen start, the changer, failures, the
# effects on a new song and the dialog's Sound page, through the offline mix.
add_executable(sound_music_test ${CMAKE_CURRENT_LIST_DIR}/Sound_Music_Test.cpp)
target_link_libraries(sound_music_test PRIVATE glowsaver_dialog GTest::gtest_main)
gtest_discover_tests(sound_music_test PROPERTIES LABELS unit)
