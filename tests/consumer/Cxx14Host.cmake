# Builds the host of host/ against the installed package with C++14 requested (REQUEST says
# how), and runs it. The package's headers need C++17; its targets must raise the standard,
# or the host compiles and then fails to link.
include("${CMAKE_CURRENT_LIST_DIR}/ConsumerSteps.cmake")

if(REQUEST STREQUAL "standard_variable")
    build_host(-DCMAKE_CXX_STANDARD=14 -DCMAKE_CXX_STANDARD_REQUIRED=ON -DCMAKE_CXX_EXTENSIONS=OFF)
elseif(REQUEST STREQUAL "std_flag")
    build_host(-DCMAKE_CXX_FLAGS=-std=c++14)
else()
    message(FATAL_ERROR "Unknown request \"${REQUEST}\"")
endif()
run_step("Run the host" "${HOST_BUILD_DIR}/consumer_host")
