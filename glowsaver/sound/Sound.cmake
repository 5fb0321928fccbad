# Sound: the music's start-up and release, which song plays, the channel's
# equalizer and reverb, the sample effects and the effect controls' laws.
target_sources(glowsaver_sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Sound_DspEffects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sound_FX.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sound_Music.cpp
)
