# The manual page zorconvert.1, made with help2man from what the built tool prints for --help,
# --version and each subcommand's --help, so that it never drifts from the tool. Installed to
# share/man/man1. Without help2man the configure step stops, unless the page is switched off
# with -DVLRN_BUILD_MANPAGE=OFF (the main job does that: it builds the tool alone).
if(NOT VLRN_BUILD_MANPAGE OR NOT TARGET zorconvert)
    return()
endif()

find_program(VLRN_HELP2MAN help2man)
if(NOT VLRN_HELP2MAN)
    message(FATAL_ERROR
        "help2man is needed for the zorconvert manual page: install it (scripts/setup.sh --tests "
        "does), or configure with -DVLRN_BUILD_MANPAGE=OFF to build without the page.")
endif()

set(VLRN_MANPAGE "${PROJECT_BINARY_DIR}/man/zorconvert.1")
add_custom_command(
    OUTPUT "${VLRN_MANPAGE}"
    COMMAND "${CMAKE_COMMAND}"
        "-DTOOL=$<TARGET_FILE:zorconvert>"
        "-DHELP2MAN=${VLRN_HELP2MAN}"
        "-DOUTPUT=${VLRN_MANPAGE}"
        -P "${PROJECT_SOURCE_DIR}/cmake/GenerateManPage.cmake"
    DEPENDS zorconvert "${PROJECT_SOURCE_DIR}/cmake/GenerateManPage.cmake"
    COMMENT "Generating the zorconvert manual page"
    VERBATIM)
add_custom_target(zorconvert_manpage ALL DEPENDS "${VLRN_MANPAGE}")

install(FILES "${VLRN_MANPAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
