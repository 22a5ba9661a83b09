# SPDX-License-Identifier: GPL-3.0-or-later
cmake_minimum_required(VERSION 3.20)
# The folders form layers: a file may include from its own folder and from the folders
# below it, never from one above. Run as: cmake -DSOURCE_DIR=<repo> -P include_rules.cmake
#
#   gui/app
#   gui/editor -> gui/settings          (the form holds the option and VFO panels)
#   gui/settings, gui/dialogs
#   gui/common
#   core: exchange, link -> image -> i18n -> util
#   cli, tools: the core only
#
# Every preprocessor include counts, however it is spaced or indented. A quoted include
# is found as the compiler finds it: beside the including file first (so "../app/x.h"
# lands in app), then under src/core and src/gui; the folder it lands in is what it
# includes from.
set(_allowed_util "util")
set(_allowed_i18n "i18n;util")
set(_allowed_image "image;i18n;util")
set(_allowed_link "link;image;i18n;util")
set(_allowed_exchange "exchange;link;image;i18n;util")
set(_core "exchange;link;image;i18n;util")
set(_allowed_common "common;${_core}")
set(_allowed_settings "settings;common;${_core}")
set(_allowed_dialogs "dialogs;common;${_core}")
set(_allowed_editor "editor;settings;common;${_core}")
set(_allowed_app "app;editor;settings;dialogs;common;${_core}")
set(_allowed_cli "cli;${_core}")
set(_allowed_tools "tools;${_core}")
set(_no_qt "${_core};cli;tools")

get_filename_component(_root "${SOURCE_DIR}" ABSOLUTE)

# The room of an absolute path: a folder of src/core or src/gui, "cli", "tools", or ""
# for anything else (a system header, a generated file, tests).
function(_room_of path out)
    set(_room "")
    string(LENGTH "${_root}/" _length)
    string(SUBSTRING "${path}" 0 ${_length} _head)
    if(_head STREQUAL "${_root}/")
        string(SUBSTRING "${path}" ${_length} -1 _inside)
        if(_inside MATCHES "^src/(core|gui)/([a-z_]+)/")
            set(_room ${CMAKE_MATCH_2})
        elseif(_inside MATCHES "^src/cli/")
            set(_room cli)
        elseif(_inside MATCHES "^tools/")
            set(_room tools)
        endif()
    endif()
    set(${out} "${_room}" PARENT_SCOPE)
endfunction()

# Where a quoted include leads, as an absolute path (it need not exist).
function(_resolve file target out)
    get_filename_component(_dir "${file}" DIRECTORY)
    get_filename_component(_beside "${target}" ABSOLUTE BASE_DIR "${_dir}")
    if(EXISTS "${_beside}" OR target MATCHES "^\\.\\.?/")
        set(${out} "${_beside}" PARENT_SCOPE)
        return()
    endif()
    foreach(_base "${_root}/src/core" "${_root}/src/gui")
        get_filename_component(_candidate "${target}" ABSOLUTE BASE_DIR "${_base}")
        if(EXISTS "${_candidate}")
            set(${out} "${_candidate}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    # Not there (yet): taken by its first folder, as the include paths would find it.
    if(target MATCHES "^(exchange|link|image|i18n|util)/")
        set(${out} "${_root}/src/core/${target}" PARENT_SCOPE)
    elseif(target MATCHES "^(app|editor|settings|dialogs|common)/")
        set(${out} "${_root}/src/gui/${target}" PARENT_SCOPE)
    else()
        set(${out} "${_beside}" PARENT_SCOPE)
    endif()
endfunction()

file(GLOB_RECURSE _files
     ${_root}/src/core/*.h ${_root}/src/core/*.cpp
     ${_root}/src/gui/*.h ${_root}/src/gui/*.cpp
     ${_root}/src/cli/*.h ${_root}/src/cli/*.cpp
     ${_root}/tools/*.h ${_root}/tools/*.cpp)
set(_faults "")
foreach(_f IN LISTS _files)
    _room_of("${_f}" _from)
    if(_from STREQUAL "")
        continue()
    endif()
    file(STRINGS "${_f}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(_l IN LISTS _lines)
        if(NOT _l MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
            continue()
        endif()
        set(_kind "${CMAKE_MATCH_1}")
        set(_target "${CMAKE_MATCH_2}")
        string(STRIP "${_l}" _shown)
        if(_kind STREQUAL "<")
            if(_from IN_LIST _no_qt AND _target MATCHES "^Q")
                string(APPEND _faults "${_f}: ${_from} includes Qt: ${_shown}\n")
            endif()
            continue()
        endif()
        _resolve("${_f}" "${_target}" _path)
        _room_of("${_path}" _to)
        if(NOT _to STREQUAL "" AND NOT _to IN_LIST _allowed_${_from})
            string(APPEND _faults "${_f}: ${_from} includes from ${_to}: ${_shown}\n")
        endif()
    endforeach()
endforeach()
if(_faults)
    message(FATAL_ERROR "Includes against the layers:\n${_faults}")
endif()
message(STATUS "Includes follow the layers.")
