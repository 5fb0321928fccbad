# Sound: the music's sample effects and the effect controls' laws.
target_sources(glowsaver_sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Sound_DspEffects.cpp
)
