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

# The real conversions on the example scenes, checked after each step.
add_executable(zorinvariants_conversion_tests
    invariants/ConversionInvariants_test.cpp)
target_link_libraries(zorinvariants_conversion_tests PRIVATE
    zorinvariants vlrnasset_converters zorscenefile GTest::gtest_main vlrn_build_settings)
target_compile_definitions(zorinvariants_conversion_tests PRIVATE
    VLRN_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")
gtest_discover_tests(zorinvariants_conversion_tests)
