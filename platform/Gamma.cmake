# The display's gamma ramps (Platform_Gamma): XRandR CRTC gamma through
# xcb-randr (Debian: libxcb-randr0-dev), on connections of its own.
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Platform_Gamma.cpp)
pkg_check_modules(XCB_RANDR REQUIRED IMPORTED_TARGET GLOBAL xcb xcb-randr)
target_link_libraries(platform PRIVATE PkgConfig::XCB_RANDR)
