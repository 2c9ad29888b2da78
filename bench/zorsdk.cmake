# Scene SDK: enumerating, disconnecting and destroying many source objects of one object.
add_executable(zorsdk_bench zorsdk_bench.cpp)
target_link_libraries(zorsdk_bench PRIVATE zorsdk benchmark::benchmark vlrn_build_settings)
