# The material upgrade of generated scenes, and the SDK clone of the same objects as a baseline.
add_executable(material_upgrade_bench material_upgrade_bench.cpp)
target_link_libraries(material_upgrade_bench PRIVATE
    vlrn_module vlrn_material_upgrade benchmark::benchmark vlrn_build_settings)
