# SPDX-License-Identifier: GPL-3.0-or-later
# Copies res/ next to the programs at build time, sub-folders (res/stock/) included.
function(tavrik_copy_resources)
    file(GLOB_RECURSE _res CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/res
         ${PROJECT_SOURCE_DIR}/res/*)
    set(_outs)
    foreach(_n IN LISTS _res)
        set(_f ${PROJECT_SOURCE_DIR}/res/${_n})
        set(_o ${TAVRIK_PROGRAM_DIR}/${_n})
        # copy_if_different makes the sub-folder of the output when it is missing.
        add_custom_command(OUTPUT ${_o} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_f} ${_o}
                           DEPENDS ${_f} VERBATIM)
        list(APPEND _outs ${_o})
    endforeach()
    add_custom_target(tavrik_resources ALL DEPENDS ${_outs})
endfunction()

# One GoogleTest executable per test source file.
function(tavrik_add_gtest src)
    get_filename_component(_name ${src} NAME_WE)
    add_executable(${_name} ${src})
    target_link_libraries(${_name} PRIVATE tavrik_core GTest::gtest GTest::gtest_main ${ARGN})
    target_compile_definitions(${_name} PRIVATE
        TAVRIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TAVRIK_BIN_DIR="${TAVRIK_PROGRAM_DIR}")
    add_dependencies(${_name} tavrik_resources)
    # Transfers keep backups in the user's data folder, and the user's setting.ini is read
    # before every other: tests keep theirs in the build, away from the developer's own.
    gtest_discover_tests(${_name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT
        "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config-home")
endfunction()

# One QtTest executable per test source file, run on the offscreen platform.
function(tavrik_add_qttest src)
    get_filename_component(_name ${src} NAME_WE)
    add_executable(${_name} ${src})
    # QtTest classes are QObjects: the test source includes its own .moc.
    set_target_properties(${_name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${_name} PRIVATE tavrik_gui Qt6::Test ${ARGN})
    target_compile_definitions(${_name} PRIVATE
        TAVRIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TAVRIK_BIN_DIR="${TAVRIK_PROGRAM_DIR}")
    add_dependencies(${_name} tavrik_resources)
    add_test(NAME ${_name} COMMAND ${_name})
    set_tests_properties(${_name} PROPERTIES TIMEOUT 300 ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;QTEST_DISABLE_STACK_DUMP=1;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config-home")
endfunction()
