# SPDX-License-Identifier: GPL-3.0-or-later
cmake_minimum_required(VERSION 3.20)
# Every source file names its licence in its first lines, so that a file copied out of the
# tree still says under what terms. Run as: cmake -DSOURCE_DIR=<repo> -P licence_lines.cmake
file(GLOB_RECURSE _sources RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.in"
     "${SOURCE_DIR}/tools/*.cpp" "${SOURCE_DIR}/tools/*.h"
     "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h"
     "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/bench/*.h"
     "${SOURCE_DIR}/fuzz/*.cpp" "${SOURCE_DIR}/fuzz/*.h"
     "${SOURCE_DIR}/*CMakeLists.txt" "${SOURCE_DIR}/cmake/*.cmake"
     "${SOURCE_DIR}/tests/*.cmake" "${SOURCE_DIR}/scripts/*.sh" "${SOURCE_DIR}/tests/*.sh")
set(_missing "")
foreach(_file IN LISTS _sources)
    # Build folders and the include checker's own fixture trees are not the project's sources.
    if(_file MATCHES "^build" OR _file MATCHES "^tests/structure/fixtures/")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${_file}" _head LIMIT_COUNT 3)
    if(NOT _head MATCHES "SPDX-License-Identifier: GPL-3.0-or-later")
        list(APPEND _missing "${_file}")
    endif()
endforeach()
list(LENGTH _sources _count)
if(_missing)
    list(JOIN _missing "\n  " _text)
    message(FATAL_ERROR "source files without the licence line:\n  ${_text}")
endif()
message(STATUS "${_count} source files name their licence")
