# The scene SDK stand-in and the core strings; the tests of its internal records include their
# headers from the source tree.
add_executable(zorsdk_tests
    zorsdk/ClassRegistry_test.cpp
    zorsdk/Connections_test.cpp
    zorsdk/DeferredProperties_test.cpp
    zorsdk/Depth_test.cpp
    zorsdk/Destroy_test.cpp
    zorsdk/Document_test.cpp
    zorsdk/EdgeRecords_test.cpp
    zorsdk/Implementation_test.cpp
    zorsdk/Node_test.cpp
    zorsdk/ObjectRoom_test.cpp
    zorsdk/Object_test.cpp
    zorsdk/PathIndex_test.cpp
    zorsdk/Property_test.cpp
    zorsdk/PropertyName_test.cpp
    zorsdk/PropertyShortcuts_test.cpp
    zorsdk/PropertyCreateUnique_test.cpp
    zorsdk/PropertyCreateAll_test.cpp
    zorsdk/PropertyValue_test.cpp
    zorsdk/RecordPool_test.cpp
    zorsdk/SlotList_test.cpp
    zorsdk/Strings_test.cpp
    zorsdk/Types_test.cpp)
target_include_directories(zorsdk_tests PRIVATE "${PROJECT_SOURCE_DIR}/platform/src/zorsdk")
target_link_libraries(zorsdk_tests PRIVATE zorsdk vlrncorestring GTest::gtest_main vlrn_build_settings)
gtest_discover_tests(zorsdk_tests)
