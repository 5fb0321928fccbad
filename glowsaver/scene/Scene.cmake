# Textures and skins, the TGA reader, the picture mirrors, the GL and system
# utilities (gamma, lighting, probes).
target_sources(glowsaver_scene PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TexturesUnit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Texture_Levels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TGA.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Picture_Mirrors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GL_Utilities.cpp
)
