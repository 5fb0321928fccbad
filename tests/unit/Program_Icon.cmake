# The programs' icon: the files of the build's hicolor folder, the built-in
# pictures when they are missing or damaged.
add_executable(program_icon_test ${CMAKE_CURRENT_LIST_DIR}/Program_Icon_Test.cpp)
target_link_libraries(program_icon_test PRIVATE platform GTest::gtest_main)
target_compile_definitions(program_icon_test PRIVATE GLOWSAVER_ICON_FOLDER="${GLOWSAVER_ICON_FOLDER}/")
add_dependencies(program_icon_test saverdeck_icons)
gtest_discover_tests(program_icon_test PROPERTIES LABELS unit)
