# The installed manual page: it renders without a groff warning, and it holds the tool's version,
# its example commands (a line each) and the help of every subcommand the installed tool lists,
# so the page cannot fall behind.
include("${CMAKE_CURRENT_LIST_DIR}/ConsumerSteps.cmake")

set(page "${INSTALL_DIR}/${MANDIR}/man1/zorconvert.1")
set(tool "${INSTALL_DIR}/${BINDIR}/zorconvert")

# -P-cbou: plain text, without bold, underline or overstriking.
execute_process(COMMAND "${GROFF}" -man -Tutf8 -P-cbou -ww "${page}" RESULT_VARIABLE result
                OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on ${page} gave ${result}:\n${warnings}")
endif()
# groff fills and hyphenates lines: compare letters and digits only.
string(REGEX REPLACE "[^A-Za-z0-9]+" "" rendered_words "${rendered}")

execute_process(COMMAND "${tool}" --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND "${tool}" --help OUTPUT_VARIABLE help)
string(REGEX MATCH "\nSubcommands:\n(  [^\n]*\n)+" listing "${help}")
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" subcommands "${listing}")
if(NOT subcommands)
    message(FATAL_ERROR "zorconvert --help lists no subcommands:\n${help}")
endif()

string(REGEX REPLACE "[^A-Za-z0-9]+" "" words "${version}")
string(FIND "${rendered_words}" "${words}" found)
if(NOT version OR found EQUAL -1)
    message(FATAL_ERROR "The manual page lacks the version \"${version}\"")
endif()
# The example commands that end --help keep a line each, as a reader copies them.
string(FIND "${help}" "\nExamples:\n" examples_start)
if(NOT examples_start EQUAL -1)
    string(SUBSTRING "${help}" ${examples_start} -1 examples)
    string(REGEX MATCHALL "\n  [^\n]+" example_lines "${examples}")
    foreach(line IN LISTS example_lines)
        string(STRIP "${line}" command)
        string(FIND "${rendered}" "\n       ${command}\n" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "The manual page lacks the example line \"${command}\"")
        endif()
    endforeach()
endif()

foreach(entry IN LISTS subcommands)
    string(STRIP "${entry}" subcommand)
    execute_process(COMMAND "${tool}" ${subcommand} --help OUTPUT_VARIABLE sub_help)
    string(REGEX REPLACE "[^A-Za-z0-9]+" "" words "${sub_help}")
    string(FIND "${rendered_words}" "${words}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "The manual page lacks the help of ${subcommand}:\n${sub_help}")
    endif()
endforeach()
message(STATUS "The manual page covers ${version} and its subcommands")
