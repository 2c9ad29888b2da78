# The asset API stand-in and its embedded default library.
add_executable(vlrnassetapi_tests
    assets/AssetInstanceObject_test.cpp
    assets/AssetLedger_test.cpp
    assets/AssetPathResolver_test.cpp
    assets/AssetValues_test.cpp
    assets/DefaultLibrary_test.cpp
    assets/LibraryFile_test.cpp
    assets/LibraryFileLimits_test.cpp)
target_link_libraries(vlrnassetapi_tests PRIVATE
    vlrnassetapi nlohmann_json::nlohmann_json GTest::gtest_main vlrn_build_settings)
target_compile_definitions(vlrnassetapi_tests PRIVATE
    VLRN_ASSETS_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data/assets")
gtest_discover_tests(vlrnassetapi_tests)
