target_sources(glowsaver_settings PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Dialog_Controls.cpp
)
