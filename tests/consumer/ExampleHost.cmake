# Builds examples/host against the installed package and runs it on each of SCENES. Its output
# must be byte for byte what the installed tool writes for `zorconvert all`, which makes the
# same calls: the file depends on the calls and the input only, never on the program around
# them. A missing input must fail with a message naming the file.
include("${CMAKE_CURRENT_LIST_DIR}/ConsumerSteps.cmake")

build_host()
set(host "${HOST_BUILD_DIR}/convert_scene")
set(tool "${INSTALL_DIR}/${BINDIR}/zorconvert")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
foreach(scene IN LISTS SCENES)
    get_filename_component(name "${scene}" NAME_WE)
    set(host_output "${WORK_DIR}/${name}.host.zorscene")
    set(tool_output "${WORK_DIR}/${name}.tool.zorscene")
    run_step("convert_scene ${name}" "${host}" "${scene}" "${host_output}")
    run_step("zorconvert all ${name}" "${tool}" all "${scene}" -o "${tool_output}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${host_output}" "${tool_output}"
                    RESULT_VARIABLE different)
    if(different)
        message(FATAL_ERROR "convert_scene and zorconvert all wrote different files for ${scene}: "
                            "compare ${host_output} with ${tool_output}")
    endif()
endforeach()

set(missing "${WORK_DIR}/no such scene.zorscene")
execute_process(COMMAND "${host}" "${missing}" "${WORK_DIR}/unused.zorscene"
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "no such scene\\.zorscene: cannot be opened")
    message(FATAL_ERROR "convert_scene on a missing file gave ${result} and: ${errors}")
endif()
