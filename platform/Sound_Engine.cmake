# The sound engine: SDL2's audio output, libsndfile streams, libopenmpt
# module music, our own equalizer and reverb (Debian: libsdl2-dev,
# libsndfile1-dev, libopenmpt-dev).
pkg_check_modules(SOUND_LIBS REQUIRED IMPORTED_TARGET GLOBAL sdl2 sndfile libopenmpt)
find_package(Threads REQUIRED)
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Sound_Engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sound_Filters.cpp
)
target_link_libraries(platform PRIVATE PkgConfig::SOUND_LIBS Threads::Threads)
