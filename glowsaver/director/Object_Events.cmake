target_sources(glowsaver_director PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Object_Events_Unit.cpp)
