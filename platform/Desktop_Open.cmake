# Opening files and addresses with the desktop's handler (Desktop_Open).
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Desktop_Open.cpp)
