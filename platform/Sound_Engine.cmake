# The sound engine: SDL2's audio output, libsndfile streams, libopenmpt
# module music, our own equalizer and reverb (Debian: libsdl2-dev,
# libsndfile1-dev, libopenmpt-dev).
# SDL2 is loaded by the engine itself when an output is first opened: only
# its headers are needed here.
pkg_check_modules(SOUND_LIBS REQUIRED IMPORTED_TARGET GLOBAL sndfile libopenmpt)
pkg_check_modules(SDL2_HEADERS REQUIRED sdl2)
find_package(Threads REQUIRED)
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Sound_Engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sound_Filters.cpp
)
target_include_directories(platform PRIVATE ${SDL2_HEADERS_INCLUDE_DIRS})
target_link_libraries(platform PRIVATE PkgConfig::SOUND_LIBS Threads::Threads)
