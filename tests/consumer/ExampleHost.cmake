# Builds examples/host against the installed package and runs it on each of SCENES. Its output
# must hold what the installed tool writes for `zorconvert all`, which runs the same calls (the
# same documents, objects by class and legacy objects left); a missing input must fail with a
# message naming the file.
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
    # Both files are summarised by the tool; the first line names the file.
    foreach(side IN ITEMS host tool)
        execute_process(COMMAND "${tool}" inspect -q "${${side}_output}" RESULT_VARIABLE result
                        OUTPUT_VARIABLE summary ERROR_VARIABLE summary)
        string(FIND "${summary}" "\n" first_line_end)
        math(EXPR first_line_end "${first_line_end} + 1")
        string(SUBSTRING "${summary}" ${first_line_end} -1 ${side}_summary)
        if(NOT result EQUAL 0 OR "${${side}_summary}" STREQUAL "")
            message(FATAL_ERROR "zorconvert inspect ${${side}_output} failed (${result}):\n${summary}")
        endif()
    endforeach()
    if(NOT host_summary STREQUAL tool_summary)
        message(FATAL_ERROR "convert_scene and zorconvert all differ on ${scene}:\n"
                            "convert_scene:\n${host_summary}\nzorconvert all:\n${tool_summary}")
    endif()
endforeach()

set(missing "${WORK_DIR}/no such scene.zorscene")
execute_process(COMMAND "${host}" "${missing}" "${WORK_DIR}/unused.zorscene"
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0 OR NOT errors MATCHES "no such scene\\.zorscene: cannot be opened")
    message(FATAL_ERROR "convert_scene on a missing file gave ${result} and: ${errors}")
endif()
