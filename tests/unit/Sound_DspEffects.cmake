# The music's sample effects and the effect sliders' laws.
add_executable(sound_dsp_effects_test ${CMAKE_CURRENT_LIST_DIR}/Sound_DspEffects_Test.cpp)
target_link_libraries(sound_dsp_effects_test PRIVATE glowsaver_core GTest::gtest_main)
gtest_discover_tests(sound_dsp_effects_test PROPERTIES LABELS unit)
