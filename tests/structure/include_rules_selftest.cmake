# SPDX-License-Identifier: GPL-3.0-or-later
cmake_minimum_required(VERSION 3.20)
# The layer check run over small trees, each holding one include against the layers in a
# form a line-start match would miss, and one tree that keeps to them.
# Run as: cmake -DCHECKER=<include_rules.cmake> -DFIXTURES=<fixtures folder> -P this
set(_cases
    "spaced|core/image/field.h: image includes from link"
    "indented|gui/common/shared.cpp: common includes from dialogs"
    "relative|gui/dialogs/about.cpp: dialogs includes from app"
    "tools|tools/sim/radio.cpp: tools includes Qt"
    "tools|tools/sim/radio.cpp: tools includes from dialogs")
set(_failures "")
foreach(_case IN LISTS _cases)
    string(REPLACE "|" ";" _parts "${_case}")
    list(GET _parts 0 _tree)
    list(GET _parts 1 _expected)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURES}/${_tree} -P ${CHECKER}
                    RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    if(_result EQUAL 0)
        string(APPEND _failures "${_tree}: passed, but must fail with \"${_expected}\"\n")
    else()
        # CMake wraps its messages at spaces.
        string(REGEX REPLACE "[ \t\r\n]+" " " _said "${_err}")
        string(FIND "${_said}" "${_expected}" _at)
        if(_at LESS 0)
            string(APPEND _failures "${_tree}: no \"${_expected}\" in:\n${_err}\n")
        endif()
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURES}/clean -P ${CHECKER}
                RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _result EQUAL 0)
    string(APPEND _failures "clean: must pass, but:\n${_err}\n")
endif()
if(_failures)
    message(FATAL_ERROR "The layer check misses includes:\n${_failures}")
endif()
message(STATUS "The layer check catches every form.")
