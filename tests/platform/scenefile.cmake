# The scene file format: round trips, determinism and bad input.
add_executable(scenefile_test
    scenefile/SceneComparison.cpp
    scenefile/SceneFile_test.cpp
    scenefile/SceneFileErrors_test.cpp
    scenefile/SceneFileHostile_test.cpp)
target_link_libraries(scenefile_test PRIVATE zorscenefile nlohmann_json::nlohmann_json GTest::gtest_main vlrn_build_settings)
target_compile_definitions(scenefile_test PRIVATE
    SCENEFILE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data/scenefile")
gtest_discover_tests(scenefile_test)
