target_sources(glowsaver_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/UFO_Unit.cpp)
