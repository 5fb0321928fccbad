# The headless back-end (Platform_Egl_Display.cpp, listed with the layer's
# sources): EGL through GLVND's libEGL (Debian: libegl-dev; at run time
# Mesa's libegl-mesa0 gives the surfaceless platform).
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET GLOBAL egl)
target_link_libraries(platform PRIVATE PkgConfig::EGL)
