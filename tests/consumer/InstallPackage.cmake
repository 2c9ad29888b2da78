# Installs the build tree into INSTALL_DIR and checks that the package's files are there.
include("${CMAKE_CURRENT_LIST_DIR}/ConsumerSteps.cmake")

file(REMOVE_RECURSE "${INSTALL_DIR}")
run_step("Install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${INSTALL_DIR}")

set(expected_files
    "${INCLUDEDIR}/vlrnasset_converters/KZorSceneProcessor.h"
    "${INCLUDEDIR}/vlrnasset_converters/KZorOrrinConverter.h"
    "${INCLUDEDIR}/vlrnasset_converters/GenericMaterialTranslator.h"
    "${INCLUDEDIR}/vlrnasset_converters/Module.h"
    "${INCLUDEDIR}/vlrnasset_converters/Export.h"
    "${INCLUDEDIR}/zorsdk/zorsdk.h"
    "${INCLUDEDIR}/vlrnassetapi/AssetInterfaces.h"
    "${INCLUDEDIR}/vlrnassetapi/AssetLibrary.h"
    "${INCLUDEDIR}/velorin/platform/core/string/UTF8String.h"
    "${INCLUDEDIR}/zorscene/SceneFile.h"
    "${LIBDIR}/cmake/vlrnasset_converters/vlrnasset_convertersConfig.cmake"
    "${LIBDIR}/cmake/vlrnasset_converters/vlrnasset_convertersConfigVersion.cmake"
    "${LIBDIR}/cmake/vlrnasset_converters/vlrnasset_convertersTargets.cmake")
if(TOOLS)
    list(APPEND expected_files "${BINDIR}/zorconvert" "${DATADIR}/zorconvert/report.schema.json")
    if(MANPAGE)
        list(APPEND expected_files "${MANDIR}/man1/zorconvert.1")
    endif()
endif()
foreach(expected IN LISTS expected_files)
    if(NOT EXISTS "${INSTALL_DIR}/${expected}")
        message(FATAL_ERROR "The installed tree lacks ${expected}")
    endif()
endforeach()
