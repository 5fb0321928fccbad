# The solid models' constant mesh tables: sizes, extents, normals, winding.
add_executable(mesh_tables_test ${CMAKE_CURRENT_LIST_DIR}/Mesh_Tables_Test.cpp)
target_link_libraries(mesh_tables_test PRIVATE glowsaver_core GTest::gtest_main)
gtest_discover_tests(mesh_tables_test PROPERTIES LABELS unit)
