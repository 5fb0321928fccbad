# Textures and skins, the TGA reader, the picture mirrors, the GL and system
# utilities (gamma, lighting, probes).
target_sources(glowsaver_scene PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TexturesUnit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Texture_Levels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TGA.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Picture_Mirrors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GL_Utilities.cpp
)
# The texture levels match GLU's single-precision arithmetic byte for byte
# only when no multiply and add are fused into one rounding.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Texture_Levels.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
