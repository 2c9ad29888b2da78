# The scene file format: round trips, determinism and bad input.
add_executable(zorscenefile_tests
    scenefile/SceneComparison.cpp
    scenefile/SceneFile_test.cpp
    scenefile/SceneFileErrors_test.cpp
    scenefile/SceneFileHostile_test.cpp
    scenefile/SceneFileThreads_test.cpp)
target_link_libraries(zorscenefile_tests PRIVATE
    zorscenefile vlrn_scene_generator nlohmann_json::nlohmann_json GTest::gtest_main vlrn_build_settings)
# The threading tests set the writer's threading (OrderedBlocks.h).
target_include_directories(zorscenefile_tests PRIVATE "${PROJECT_SOURCE_DIR}/platform/src/scenefile")
target_compile_definitions(zorscenefile_tests PRIVATE
    SCENEFILE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data/scenefile")
gtest_discover_tests(zorscenefile_tests)
