# Runs one golden scenario of zorconvert and compares what it did with the scenario's ref/ folder.
#
#   cmake -DTOOL=zorconvert -DCANONICAL=zorscene_canonical -DVALIDATOR=zorreport_validate
#         -DSCHEMA=<report schema> -DSCENARIO=<folder> -DSOURCE_DIR=<project> -DWORK_DIR=<scratch>
#         -P RunGoldenScenario.cmake
#
# <folder>/scenario.txt holds one directive per line:
#   inputs <path>...   files (relative to the project) copied into the scratch folder first
#   run <arguments>    the tool's command line, run in the scratch folder
#   exit <code>        the exit code expected (default 0)
#   then <arguments>   a second command run afterwards (exit 0 expected), e.g. loading an output
#   identical <a> <b>  two files of the scratch folder that must be the same, byte for byte
# <folder>/ref/ holds what is expected: "stdout" and "stderr" (when present) of the run,
# "then.stdout" of the second command, and every file the run must write, at its path. The
# scratch folder must hold nothing else afterwards: no file that was not expected, no temporary
# file. Every *.json file written is checked against the report's schema. Scene files
# (*.zorscene) are compared in the fixed member order of zorscene_canonical, since the
# upgrade's order of replacement follows object addresses; other files byte for byte.
# With the environment variable ZORCONVERT_UPDATE_GOLDEN set, ref/ is rewritten from the
# run instead.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(expected_exit 0)
set(inputs "")
set(run_args "")
set(then_args "")
set(identical "")
file(STRINGS "${SCENARIO}/scenario.txt" lines)
foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
        continue()
    elseif(line MATCHES "^inputs (.*)$")
        separate_arguments(inputs UNIX_COMMAND "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^run (.*)$")
        separate_arguments(run_args UNIX_COMMAND "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^exit ([0-9]+)$")
        set(expected_exit "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^then (.*)$")
        separate_arguments(then_args UNIX_COMMAND "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^identical ([^ ]+) ([^ ]+)$")
        list(APPEND identical "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
    else()
        message(FATAL_ERROR "${SCENARIO}/scenario.txt: cannot read the line: ${line}")
    endif()
endforeach()

set(input_names "")
foreach(input IN LISTS inputs)
    file(COPY "${SOURCE_DIR}/${input}" DESTINATION "${WORK_DIR}")
    get_filename_component(name "${input}" NAME)
    list(APPEND input_names "${name}")
endforeach()

execute_process(COMMAND "${TOOL}" ${run_args}
    WORKING_DIRECTORY "${WORK_DIR}"
    OUTPUT_VARIABLE run_stdout ERROR_VARIABLE run_stderr RESULT_VARIABLE run_exit)
set(then_stdout "")
if(then_args)
    execute_process(COMMAND "${TOOL}" ${then_args}
        WORKING_DIRECTORY "${WORK_DIR}"
        OUTPUT_VARIABLE then_stdout ERROR_VARIABLE then_stderr RESULT_VARIABLE then_exit)
    if(NOT then_exit EQUAL 0)
        message(SEND_ERROR "the second command exited with ${then_exit}: ${then_stderr}")
    endif()
endif()

# What the run wrote: every file of the scratch folder that is not an input.
file(GLOB_RECURSE written RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
list(REMOVE_ITEM written ${input_names})

set(ref "${SCENARIO}/ref")
if(DEFINED ENV{ZORCONVERT_UPDATE_GOLDEN})
    file(REMOVE_RECURSE "${ref}")
    file(MAKE_DIRECTORY "${ref}")
    file(WRITE "${ref}/stdout" "${run_stdout}")
    if(NOT run_stderr STREQUAL "")
        file(WRITE "${ref}/stderr" "${run_stderr}")
    endif()
    if(then_args)
        file(WRITE "${ref}/then.stdout" "${then_stdout}")
    endif()
    foreach(path IN LISTS written)
        get_filename_component(folder "${ref}/${path}" DIRECTORY)
        file(COPY "${WORK_DIR}/${path}" DESTINATION "${folder}")
    endforeach()
    message(STATUS "updated ${ref} (exit ${run_exit})")
    return()
endif()

if(NOT run_exit EQUAL expected_exit)
    message(SEND_ERROR "exit code ${run_exit}, expected ${expected_exit}\nstderr:\n${run_stderr}")
endif()

function(expect_text what actual file)
    set(expected "")
    if(EXISTS "${file}")
        file(READ "${file}" expected)
    endif()
    if(NOT actual STREQUAL expected)
        message(SEND_ERROR "${what} differs from ${file}\n--- expected\n${expected}\n--- actual\n${actual}")
    endif()
endfunction()
expect_text("standard output" "${run_stdout}" "${ref}/stdout")
expect_text("standard error" "${run_stderr}" "${ref}/stderr")
if(then_args)
    expect_text("standard output of the second command" "${then_stdout}" "${ref}/then.stdout")
endif()

file(GLOB_RECURSE expected_files RELATIVE "${ref}" "${ref}/*")
list(REMOVE_ITEM expected_files stdout stderr then.stdout)
foreach(path IN LISTS expected_files)
    if(NOT EXISTS "${WORK_DIR}/${path}")
        message(SEND_ERROR "${path} was not written")
        continue()
    endif()
    if(path MATCHES "\\.zorscene$")
        execute_process(COMMAND "${CANONICAL}" "${ref}/${path}" OUTPUT_VARIABLE expected RESULT_VARIABLE failed_expected)
        execute_process(COMMAND "${CANONICAL}" "${WORK_DIR}/${path}" OUTPUT_VARIABLE actual RESULT_VARIABLE failed_actual)
        if(failed_expected OR failed_actual OR NOT expected STREQUAL actual)
            message(SEND_ERROR "${path} differs from ${ref}/${path}; in member order it holds:\n${actual}")
        endif()
        continue()
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${ref}/${path}" "${WORK_DIR}/${path}"
        RESULT_VARIABLE different)
    if(different)
        file(READ "${WORK_DIR}/${path}" actual)
        message(SEND_ERROR "${path} differs from ${ref}/${path}; it holds:\n${actual}")
    endif()
endforeach()
foreach(pair IN LISTS identical)
    string(REPLACE "|" ";" files "${pair}")
    list(GET files 0 a)
    list(GET files 1 b)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/${a}" "${WORK_DIR}/${b}"
        RESULT_VARIABLE different)
    if(different)
        message(SEND_ERROR "${a} and ${b} differ")
    endif()
endforeach()
# Every report the run wrote holds to the report's schema.
foreach(path IN LISTS written)
    if(path MATCHES "\\.json$")
        execute_process(COMMAND "${VALIDATOR}" "${SCHEMA}" "${WORK_DIR}/${path}"
            ERROR_VARIABLE invalid RESULT_VARIABLE failed)
        if(failed)
            message(SEND_ERROR "${path} does not hold to the report's schema:\n${invalid}")
        endif()
    endif()
endforeach()
foreach(path IN LISTS written)
    if(NOT path IN_LIST expected_files)
        message(SEND_ERROR "${path} was written, which was not expected")
    endif()
endforeach()
