# The custom-skin conversion's peak memory with huge pictures: an executable
# of its own, so no other test's allocations are in the process it forks.
add_executable(custom_skins_memory_test ${CMAKE_CURRENT_LIST_DIR}/Custom_Skins_Memory_Test.cpp)
target_link_libraries(custom_skins_memory_test PRIVATE glowsaver_dialog GTest::gtest_main PkgConfig::TURBOJPEG)
gtest_discover_tests(custom_skins_memory_test PROPERTIES LABELS unit)
