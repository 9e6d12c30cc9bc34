# Flags shared by every target of our own (third-party code keeps its own).
function(tamarok_target_defaults target)
    if(MSVC)
        # MSVC contracts no floating-point expressions under /fp:precise.
        target_compile_options(${target} PRIVATE /W4 /permissive- /fp:precise)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -ffp-contract=off)
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(WIN32 AND NOT MSVC)
        # No mingw runtime DLL next to ours: hosts load us alone.
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
endfunction()

# A GoogleTest program; under the Windows build ctest runs it through Wine.
function(tamarok_add_gtest target)
    add_executable(${target} ${ARGN})
    tamarok_target_defaults(${target})
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
endfunction()
