# The invariant checker, shown to catch each broken invariant; the tests break them on purpose
# through the SDK's and the asset API's private records.
add_executable(zorinvariants_tests
    invariants/InvariantChecker_test.cpp)
target_include_directories(zorinvariants_tests PRIVATE
    "${PROJECT_SOURCE_DIR}/platform/src/zorsdk"
    "${PROJECT_SOURCE_DIR}/platform/src/assets")
target_link_libraries(zorinvariants_tests PRIVATE
    zorinvariants zorsdk vlrnassetapi GTest::gtest_main vlrn_build_settings)
gtest_discover_tests(zorinvariants_tests)
