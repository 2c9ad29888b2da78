if(NOT TARGET zorconvert_core)
    return()
endif()
add_executable(scale_bench scale_bench.cpp)
target_include_directories(scale_bench PRIVATE "${PROJECT_SOURCE_DIR}/material_upgrade")
target_link_libraries(scale_bench PRIVATE
    vlrn_scene_generator zorconvert_core vlrn_material_upgrade zorscenefile
    nlohmann_json::nlohmann_json benchmark::benchmark vlrn_build_settings)
