target_sources(glowsaver_director PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Overlay_Slides_Unit.cpp)
