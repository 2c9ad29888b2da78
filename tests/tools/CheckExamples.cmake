# Checks that the committed example scenes are what their generator writes.
#   cmake -DGENERATOR=zorscene_examples -DEXAMPLES=<examples folder> -DWORK_DIR=<scratch> -P CheckExamples.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${GENERATOR}" "${WORK_DIR}" RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
    message(FATAL_ERROR "the generator failed: ${error}")
endif()
file(GLOB written RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
foreach(name IN LISTS written)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXAMPLES}/${name}" "${WORK_DIR}/${name}"
        RESULT_VARIABLE different)
    if(different)
        message(SEND_ERROR "examples/${name} is not what zorscene_examples writes; run it on examples/ and commit")
    endif()
endforeach()
