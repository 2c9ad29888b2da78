# The text rules the platform libraries share (hex digits, quoting, file URIs).
add_executable(vlrncoretext_tests
    core/TextCoding_test.cpp)
target_link_libraries(vlrncoretext_tests PRIVATE vlrncoretext GTest::gtest_main vlrn_build_settings)
gtest_discover_tests(vlrncoretext_tests)
