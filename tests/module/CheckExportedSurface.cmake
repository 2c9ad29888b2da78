cmake_minimum_required(VERSION 3.25)

# Compares the dynamic symbol table of a shared library with an allow-list of demangled-name
# patterns. Run with -DNM=<nm> -DLIBRARY=<file> -DALLOW_LIST=<file>.
#
# Fails when a defined dynamic symbol matches no pattern (something leaked out) or a pattern
# matches no symbol (part of the surface went missing).

foreach(required NM LIBRARY ALLOW_LIST)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "CheckExportedSurface: ${required} is not set")
    endif()
endforeach()

execute_process(
    COMMAND "${NM}" -D --defined-only --demangle "${LIBRARY}"
    OUTPUT_VARIABLE nm_output
    ERROR_VARIABLE nm_error
    RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "nm failed on '${LIBRARY}': ${nm_error}")
endif()

# Turns a pattern into an anchored regular expression: "*" matches any text, everything else
# stands for itself.
function(pattern_to_regex pattern out)
    string(REGEX REPLACE "([][+.?^$(){}|\\\\])" "\\\\\\1" escaped "${pattern}")
    string(REPLACE "*" ".*" escaped "${escaped}")
    set(${out} "^${escaped}$" PARENT_SCOPE)
endfunction()

file(STRINGS "${ALLOW_LIST}" allow_lines)
set(patterns "")
foreach(line IN LISTS allow_lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
        continue()
    endif()
    list(APPEND patterns "${line}")
endforeach()

# Symbols the static linker defines in every shared library; they are no part of the surface.
set(linker_symbols _init _fini __bss_start _edata _end)

string(REPLACE ";" "\\;" nm_output "${nm_output}")
string(REPLACE "\n" ";" nm_lines "${nm_output}")
set(unexpected "")
set(matched_patterns "")
set(symbol_count 0)
foreach(line IN LISTS nm_lines)
    # "<address> <type> <name>"; the name may contain spaces.
    if(NOT line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
        continue()
    endif()
    set(symbol "${CMAKE_MATCH_1}")
    if(symbol IN_LIST linker_symbols)
        continue()
    endif()
    math(EXPR symbol_count "${symbol_count} + 1")
    set(found FALSE)
    foreach(pattern IN LISTS patterns)
        pattern_to_regex("${pattern}" regex)
        if(symbol MATCHES "${regex}")
            set(found TRUE)
            list(APPEND matched_patterns "${pattern}")
            break()
        endif()
    endforeach()
    if(NOT found)
        list(APPEND unexpected "${symbol}")
    endif()
endforeach()

set(missing "")
foreach(pattern IN LISTS patterns)
    if(NOT pattern IN_LIST matched_patterns)
        list(APPEND missing "${pattern}")
    endif()
endforeach()

if(unexpected OR missing)
    set(report "")
    foreach(symbol IN LISTS unexpected)
        string(APPEND report "\n  exported but not allowed: ${symbol}")
    endforeach()
    foreach(pattern IN LISTS missing)
        string(APPEND report "\n  allowed but not exported: ${pattern}")
    endforeach()
    message(FATAL_ERROR "The exported surface of '${LIBRARY}' differs from '${ALLOW_LIST}':${report}")
endif()
message(STATUS "${symbol_count} exported symbols, all allowed; every allowed pattern is present")
