# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the dynamic list of the program's own symbols a loadable module calls: every
# symbol of the program's namespace that the module leaves undefined. The program exports just
# these, not its whole symbol table, which the dynamic loader would otherwise map and
# search through on every symbol it binds at start.
#
#   cmake -DNM=<nm> -DMODULE=<module.so> -DOUTPUT=<list> -P ModuleExports.cmake
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE}
                OUTPUT_VARIABLE _undefined RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
    message(FATAL_ERROR "cannot list the undefined symbols of ${MODULE}")
endif()
# One "U name" line a symbol; any name that mangles a tavrik entity, typeinfo included.
string(REPLACE "\n" ";" _lines "${_undefined}")
set(_symbols "")
foreach(_line IN LISTS _lines)
    if(_line MATCHES "U (_Z[A-Za-z0-9_]*6tavrik[A-Za-z0-9_]*)")
        list(APPEND _symbols ${CMAKE_MATCH_1})
    endif()
endforeach()
list(REMOVE_DUPLICATES _symbols)
list(SORT _symbols)
set(_text "{\n")
foreach(_symbol IN LISTS _symbols)
    string(APPEND _text "  ${_symbol};\n")
endforeach()
string(APPEND _text "};\n")
# Rewritten only when it changes, so that the program is not relinked for nothing.
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} _old)
endif()
if(NOT _old STREQUAL _text)
    file(WRITE ${OUTPUT} "${_text}")
endif()
