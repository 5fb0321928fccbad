target_sources(glowsaver_settings PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Dialog_Controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Save_and_Load_Config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sound_Page_Unit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Main_Page_Unit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Skin_Page_Unit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dialog_Actions_Unit.cpp
)
target_sources(glowsaver_settings PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Dialog_Widgets.cpp)
