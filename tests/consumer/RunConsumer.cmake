cmake_minimum_required(VERSION 3.25)

# Installs a build tree, builds the consumer host against the installed tree and runs it.

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
    message(STATUS "${what}: done")
endfunction()

file(REMOVE_RECURSE "${INSTALL_DIR}" "${HOST_BUILD_DIR}")

run_step("Install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${INSTALL_DIR}")

foreach(expected
        "${INCLUDEDIR}/vlrnasset_converters/KZorSceneProcessor.h"
        "${INCLUDEDIR}/vlrnasset_converters/Module.h"
        "${INCLUDEDIR}/vlrnasset_converters/Export.h"
        "${INCLUDEDIR}/zorsdk/zorsdk.h"
        "${INCLUDEDIR}/vlrnassetapi/AssetInterfaces.h"
        "${INCLUDEDIR}/velorin/platform/core/string/UTF8String.h"
        "${INCLUDEDIR}/zorscene/SceneFile.h"
        "${LIBDIR}/cmake/vlrnasset_converters/vlrnasset_convertersConfig.cmake"
        "${LIBDIR}/cmake/vlrnasset_converters/vlrnasset_convertersConfigVersion.cmake"
        "${LIBDIR}/cmake/vlrnasset_converters/vlrnasset_convertersTargets.cmake")
    if(NOT EXISTS "${INSTALL_DIR}/${expected}")
        message(FATAL_ERROR "The installed tree lacks ${expected}")
    endif()
endforeach()

set(host_flags "")
if(SANITIZE)
    # The installed libraries were built with the sanitizers; their runtime must come first.
    set(host_flags "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined"
                   "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined")
endif()
run_step("Configure the host"
    "${CMAKE_COMMAND}" -S "${HOST_SOURCE_DIR}" -B "${HOST_BUILD_DIR}"
        "-DCMAKE_PREFIX_PATH=${INSTALL_DIR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" ${host_flags})
run_step("Build the host" "${CMAKE_COMMAND}" --build "${HOST_BUILD_DIR}")
run_step("Run the host" "${HOST_BUILD_DIR}/consumer_host")
