# Glowsaver's entry in XScreenSaver's list of display modes (the user's
# ~/.xscreensaver): added on the first launch, taken out again.
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Screensaver_Registration.cpp)
