# Steps shared by the consumer tests, run as cmake -P scripts.
cmake_minimum_required(VERSION 3.25)

# Runs a command; stops the test with its output when it fails.
function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result}):\n${output}")
    endif()
    message(STATUS "${what}: done")
endfunction()

# Configures and builds the CMake project in HOST_SOURCE_DIR against the installed package,
# from scratch, with the given extra configure arguments.
function(build_host)
    file(REMOVE_RECURSE "${HOST_BUILD_DIR}")
    set(flags "")
    set(linker_flags "")
    if(SANITIZE)
        # The installed libraries were built with the sanitizers; their runtime must come first.
        set(flags "-fsanitize=address,undefined")
        set(linker_flags "-fsanitize=address,undefined")
    endif()
    set(arguments ${ARGN})
    foreach(argument IN LISTS arguments)
        if(argument MATCHES "^-DCMAKE_CXX_FLAGS=(.*)")
            string(APPEND flags " ${CMAKE_MATCH_1}")
            list(REMOVE_ITEM arguments "${argument}")
        endif()
    endforeach()
    run_step("Configure ${HOST_SOURCE_DIR}"
        "${CMAKE_COMMAND}" -S "${HOST_SOURCE_DIR}" -B "${HOST_BUILD_DIR}"
            "-DCMAKE_PREFIX_PATH=${INSTALL_DIR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
            "-DCMAKE_CXX_FLAGS=${flags}" "-DCMAKE_EXE_LINKER_FLAGS=${linker_flags}" ${arguments})
    run_step("Build ${HOST_SOURCE_DIR}" "${CMAKE_COMMAND}" --build "${HOST_BUILD_DIR}")
endfunction()
