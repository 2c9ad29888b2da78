# cmake -DTOOL=zorconvert -DHELP2MAN=help2man -DOUTPUT=zorconvert.1 -P GenerateManPage.cmake
#
# help2man turns the tool's --help and --version into the page; the subcommands, read from the
# "Subcommands:" list of --help, get a section each with their own --help, verbatim. The
# "Examples:" block that ends --help becomes the EXAMPLES section, one command per line (help2man
# would fill the commands into one paragraph), so help2man reads --help without it.
cmake_minimum_required(VERSION 3.25)

function(run_tool output_variable)
    execute_process(COMMAND "${TOOL}" ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " arguments "${ARGN}")
        message(FATAL_ERROR "zorconvert ${arguments} failed (${result}): ${errors}")
    endif()
    set(${output_variable} "${output}" PARENT_SCOPE)
endfunction()

# Text shown as it is in roff: backslashes escaped, and no line read as a request.
function(to_roff_verbatim text output_variable)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${output_variable} "${text}" PARENT_SCOPE)
endfunction()

run_tool(help --help)
string(REGEX MATCH "\nSubcommands:\n(  [^\n]*\n)+" listing "${help}")
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" subcommands "${listing}")
if(NOT subcommands)
    message(FATAL_ERROR "zorconvert --help lists no subcommands")
endif()

# The example commands: the indented lines after "Examples:" at the end of --help.
set(examples "")
string(FIND "${help}" "\nExamples:\n" examples_start)
if(NOT examples_start EQUAL -1)
    math(EXPR examples_text_start "${examples_start} + 11")
    string(SUBSTRING "${help}" ${examples_text_start} -1 examples)
    string(SUBSTRING "${help}" 0 ${examples_start} help)
    string(APPEND help "\n")
    string(REGEX REPLACE "(^|\n)  +" "\\1" examples "${examples}")
    to_roff_verbatim("${examples}" examples)
endif()

set(include_text "")
if(NOT examples STREQUAL "")
    string(APPEND include_text "[EXAMPLES]\n.nf\n${examples}.fi\n")
endif()
string(APPEND include_text "[COMMANDS]\n")
foreach(entry IN LISTS subcommands)
    string(STRIP "${entry}" subcommand)
    run_tool(sub_help ${subcommand} --help)
    to_roff_verbatim("${sub_help}" sub_help)
    string(APPEND include_text ".SS \"zorconvert ${subcommand}\"\n.nf\n${sub_help}.fi\n")
endforeach()

get_filename_component(output_folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_folder}")
set(include_file "${OUTPUT}.include")
file(WRITE "${include_file}" "${include_text}")

# help2man runs the program it is given with --help and --version: a wrapper answers --help with
# the text above and passes everything else to the tool.
set(help_file "${OUTPUT}.help")
set(wrapper "${OUTPUT}.zorconvert")
file(WRITE "${help_file}" "${help}")
file(WRITE "${wrapper}"
     "#!/bin/sh\n[ \"$1\" = --help ] && exec cat '${help_file}'\nexec '${TOOL}' \"$@\"\n")
file(CHMOD "${wrapper}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The page's date is that of the release, not of the build, so the same sources always give the
# same page (help2man takes the date from SOURCE_DATE_EPOCH when it is set).
if(NOT DEFINED RELEASE_EPOCH)
    set(RELEASE_EPOCH 1796083200)  # 2026-12-01
endif()

execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${RELEASE_EPOCH}"
        "${HELP2MAN}" --no-info --section=1
        "--name=convert legacy materials and Orrin lights of zor scene files"
        "--include=${include_file}" "--output=${OUTPUT}" "${wrapper}"
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed (${result}): ${errors}")
endif()
