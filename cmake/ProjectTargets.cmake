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
# What follows PROPERTIES goes to each of its tests (a RESOURCE_LOCK where
# they share what other tests change).
function(tamarok_add_gtest target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
    add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
    tamarok_target_defaults(${target})
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         WORKING_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
                         PROPERTIES ${arg_PROPERTIES})
endfunction()

# A Linux plug-in library as hosts load it: named exactly as given, showing
# nothing but the entry points in its version script. The C++ runtime goes
# inside, so it needs nothing a host's system may lack, and the script keeps
# all of it local. Sanitizer and fuzzing builds leave the runtime shared, as
# their own runtimes expect.
function(tamarok_plugin_module target outputName exportsMap)
    tamarok_target_defaults(${target})
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${outputName} LINK_DEPENDS ${exportsMap})
    target_link_options(${target} PRIVATE -Wl,--version-script=${exportsMap})
    if(NOT TAMAROK_SANITIZE AND NOT TAMAROK_FUZZ)
        target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++ -Wl,-z,defs)
    endif()
endfunction()
