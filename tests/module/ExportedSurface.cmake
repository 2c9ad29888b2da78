# The plug-in exports exactly its surface: its dynamic symbol table against an allow-list.
add_test(NAME plugin.exported_surface
    COMMAND "${CMAKE_COMMAND}"
        "-DNM=${CMAKE_NM}"
        "-DLIBRARY=$<TARGET_FILE:vlrnasset_converters>"
        "-DALLOW_LIST=${CMAKE_CURRENT_SOURCE_DIR}/exported_surface.txt"
        -P "${CMAKE_CURRENT_SOURCE_DIR}/CheckExportedSurface.cmake")
