target_sources(glowsaver_dialog PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Dialog_Widgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Main_Page_Unit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Skin_Page_Unit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sound_Page_Unit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Dialog_Actions_Unit.cpp
)
