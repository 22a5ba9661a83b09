# SPDX-License-Identifier: GPL-3.0-or-later
# The window's start-up code laid out together. A start touches about a fifth of the
# program's code, spread over nearly all of it; the kernel maps a file's pages in blocks
# around each one touched, so a start kept nearly the whole program resident. Linked in
# the order of src/gui/startup-order.txt (made by scripts/startup-order.sh), the functions
# a start runs sit next to each other. The order is a layout only: a stale or missing
# entry costs some memory at start and nothing else.
#
# It needs lld (the GNU linker has no ordering file) and one section per function; builds
# without lld, sanitizer and fuzz builds link as usual.
option(TAVRIK_STARTUP_LAYOUT "Lay the window's start-up code out together (needs lld)" ON)
set(TAVRIK_STARTUP_ORDER ${PROJECT_SOURCE_DIR}/src/gui/startup-order.txt)
set(_tavrik_layout OFF)
if(TAVRIK_STARTUP_LAYOUT AND NOT TAVRIK_SANITIZE AND NOT TAVRIK_FUZZ)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" TAVRIK_HAVE_LLD)
    if(TAVRIK_HAVE_LLD)
        set(_tavrik_layout ON)
        add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-ffunction-sections>")
    else()
        message(STATUS "lld not found: the window links without its start-up layout")
    endif()
endif()

function(tavrik_startup_layout target)
    if(NOT _tavrik_layout)
        return()
    endif()
    set(_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    target_link_options(${target} PRIVATE "$<${_optimised}:-fuse-ld=lld>"
        "$<${_optimised}:LINKER:--symbol-ordering-file=${TAVRIK_STARTUP_ORDER}>"
        "$<${_optimised}:LINKER:--no-warn-symbol-ordering>"
        # Static constructors together too, as the GNU linker keeps them.
        "$<${_optimised}:LINKER:-z,keep-text-section-prefix>")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TAVRIK_STARTUP_ORDER})
endfunction()
