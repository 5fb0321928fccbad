# The Debian package of both programs (`cmake --build BUILD --target package`):
# glowsaver_<version>_amd64.deb, installed under /usr, with the dependencies
# dpkg-shlibdeps finds in the programs plus what they load at run time.
# Included last by the top CMakeLists.txt, after every install rule.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glowsaver)
set(CPACK_PACKAGE_VERSION "${GLOWSAVER_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "The glowsaver developers")
set(CPACK_PACKAGE_CONTACT "${GLOWSAVER_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# Only the programs' own files (no install rule of a test or a bench exists).
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLOWSAVER_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: SDL2 (the sound
# output, opened by the first song), Qt's X11 platform plugin, Mesa's GL
# drivers, and a font for the texts Qt sets.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, qt6-qpa-plugins, libgl1-mesa-dri, fonts-dejavu-core")
# XScreenSaver for X11 sessions; Qt's Wayland platform plugin for the runs
# on a Wayland compositor; xdg-open (xdg-utils) for the settings' Help, which opens
# the help page in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver, qt6-wayland, xdg-utils")
# The first line is the synopsis; CPack indents the rest and turns the empty
# line into the paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "OpenGL plasma tunnel screensaver with music, and a screensaver manager
glowsaver is a screensaver: a flight through a textured plasma tunnel in two
styles that blend into each other, with a star-burst intro, particle bursts,
a wobbling blob with tentacles, a morphing sprite cloud, UFOs and a jump
gate, sliding text overlays and hot keys, to background music with an
equalizer, a reverb and three sound effects. Its settings window has a live
preview. It runs full screen on its own, on X11 or Wayland, or as an
XScreenSaver hack.

saverdeck is its companion: it downloads a catalogue of screensavers from a
web server, shows their thumbnails, descriptions and screenshots, and
downloads and starts the installer of the one you choose.")
include(CPack)
