# The sound engine: its equalizer band and reverb, the offline mix, and the
# device through SDL's disk and dummy drivers (no sound hardware needed).
add_executable(sound_engine_test ${CMAKE_CURRENT_LIST_DIR}/Sound_Engine_Test.cpp)
target_link_libraries(sound_engine_test PRIVATE platform PkgConfig::SOUND_LIBS GTest::gtest_main)
gtest_discover_tests(sound_engine_test PROPERTIES LABELS unit)
