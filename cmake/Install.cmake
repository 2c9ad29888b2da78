# Installation of the plug-in, the platform libraries and their public headers
# with a relocatable CMake package (vlrnasset_converters::<target>).
include(CMakePackageConfigHelpers)

set(VLRN_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/vlrnasset_converters")
set(VLRN_INSTALLED_LIBRARIES vlrnasset_converters zorsdk vlrnassetapi vlrncorestring zorscenefile
    zorinvariants)

# The headers need C++17 (inline variables among others): a host that asks for an older standard
# is raised to it by the targets it links, instead of compiling and then failing to link.
foreach(installed_library IN LISTS VLRN_INSTALLED_LIBRARIES)
    target_compile_features(${installed_library} PUBLIC cxx_std_17)
endforeach()

# Installed side by side, the libraries find each other wherever the tree is moved; a host
# that loads the plug-in by path needs nothing more.
set_target_properties(${VLRN_INSTALLED_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ${VLRN_INSTALLED_LIBRARIES}
    EXPORT vlrnasset_convertersTargets
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# Public headers: the plug-in's (the include folders of its libraries, merged) and the platform's.
install(DIRECTORY
        "${PROJECT_SOURCE_DIR}/export/include/"
        "${PROJECT_SOURCE_DIR}/module/include/"
        "${PROJECT_SOURCE_DIR}/host_conversion/include/"
        "${PROJECT_SOURCE_DIR}/generic_translation/include/"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
    FILES_MATCHING PATTERN "*.h")
install(DIRECTORY
        "${PROJECT_SOURCE_DIR}/platform/include/velorin"
        "${PROJECT_SOURCE_DIR}/platform/include/vlrnassetapi"
        "${PROJECT_SOURCE_DIR}/platform/include/zorinvariants"
        "${PROJECT_SOURCE_DIR}/platform/include/zorsdk"
        "${PROJECT_SOURCE_DIR}/platform/include/zorscene"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
    FILES_MATCHING PATTERN "*.h")

# The host tool, next to the libraries it runs.
if(TARGET zorconvert)
    set_target_properties(zorconvert PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
    install(TARGETS zorconvert RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    # The JSON Schema of --report-json, for pipelines that check what they read.
    install(FILES "${PROJECT_SOURCE_DIR}/tools/report.schema.json"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/zorconvert")
endif()

install(EXPORT vlrnasset_convertersTargets
    NAMESPACE vlrnasset_converters::
    FILE vlrnasset_convertersTargets.cmake
    DESTINATION "${VLRN_INSTALL_CMAKEDIR}")

configure_package_config_file(
    "${PROJECT_SOURCE_DIR}/cmake/vlrnasset_convertersConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/vlrnasset_convertersConfig.cmake"
    INSTALL_DESTINATION "${VLRN_INSTALL_CMAKEDIR}")
write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/vlrnasset_convertersConfigVersion.cmake"
    VERSION "${PROJECT_VERSION}"
    COMPATIBILITY SameMajorVersion)
install(FILES
        "${PROJECT_BINARY_DIR}/vlrnasset_convertersConfig.cmake"
        "${PROJECT_BINARY_DIR}/vlrnasset_convertersConfigVersion.cmake"
    DESTINATION "${VLRN_INSTALL_CMAKEDIR}")
