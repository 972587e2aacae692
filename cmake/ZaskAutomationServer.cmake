# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# Where the automation layer and its registry of classes live, and how a
# server module is registered in it.
#
# The registry lies at a fixed place relative to the executable, mirroring the
# installed layout: <prefix>/bin/zask finds <prefix>/<libdir>/zask/automation.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(ZASK_AUTOMATION_LIBRARY_DIR "${CMAKE_INSTALL_LIBDIR}/zask")
set(ZASK_AUTOMATION_REGISTRY_DIR "${ZASK_AUTOMATION_LIBRARY_DIR}/automation")
file(RELATIVE_PATH ZASK_AUTOMATION_REGISTRY_RELATIVE
    "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}"
    "${CMAKE_INSTALL_PREFIX}/${ZASK_AUTOMATION_REGISTRY_DIR}")
file(RELATIVE_PATH _zask_automation_library_relative
    "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}"
    "${CMAKE_INSTALL_PREFIX}/${ZASK_AUTOMATION_LIBRARY_DIR}")
# For the program's executable: set_target_properties(<exe> PROPERTIES
# INSTALL_RPATH "${ZASK_AUTOMATION_INSTALL_RPATH}") lets the installed program
# find the automation layer.
set(ZASK_AUTOMATION_INSTALL_RPATH "\$ORIGIN/${_zask_automation_library_relative}")

# An executable one directory below the build directory (build/window/zask,
# build/bin/zask) finds the build tree's registry here, just as the installed
# one finds <prefix>/<libdir>/zask/automation.
cmake_path(ABSOLUTE_PATH ZASK_AUTOMATION_REGISTRY_RELATIVE
    BASE_DIRECTORY "${CMAKE_BINARY_DIR}/bin" NORMALIZE
    OUTPUT_VARIABLE ZASK_AUTOMATION_BUILD_REGISTRY)

# zask_register_automation_server(<module-target>
#     PROGID <progid> CLSID <{guid}>
#     [CLSID_HEADER <file.h> CLSID_CONSTANT <namespace>::<name>]
#     [LOCAL_SERVER]
#     [REGISTRY_DIRECTORY <dir>])
#
# Registers the server module <module-target> (add_library(... MODULE ...)
# linking `automation`, exporting zaskAutomationCreateObject) as the class
# <progid> with the class identifier <guid>.
#
# CLSID_HEADER writes <file.h>, declaring the identifier as the constant
# CLSID_CONSTANT, into a folder of the binary directory that it puts on the
# module's include path (PUBLIC), so the code compares against the very value
# the registry holds.
#
# By default the entry is written into the build tree's registry (for an
# executable one directory below the build directory) and installed with the
# module into <prefix>/<libdir>/zask/automation. REGISTRY_DIRECTORY writes it
# into that directory only and installs nothing: that is how tests register
# servers of their own (see ClassRegistry::useDirectoryForTests).
function(zask_register_automation_server module)
    cmake_parse_arguments(PARSE_ARGV 1 arg "LOCAL_SERVER"
        "PROGID;CLSID;CLSID_HEADER;CLSID_CONSTANT;REGISTRY_DIRECTORY" "")
    if(NOT arg_PROGID OR NOT arg_CLSID)
        message(FATAL_ERROR "zask_register_automation_server(${module}): PROGID and CLSID are required")
    endif()
    if(NOT arg_PROGID MATCHES "^[A-Za-z0-9_-][A-Za-z0-9._-]*$")
        message(FATAL_ERROR "zask_register_automation_server(${module}): bad PROGID '${arg_PROGID}'")
    endif()
    if(NOT arg_CLSID MATCHES "^{[0-9A-Fa-f]+-[0-9A-Fa-f]+-[0-9A-Fa-f]+-[0-9A-Fa-f]+-[0-9A-Fa-f]+}$")
        message(FATAL_ERROR "zask_register_automation_server(${module}): bad CLSID '${arg_CLSID}'")
    endif()
    if(arg_CLSID_HEADER)
        _zask_write_clsid_header("${module}" "${arg_CLSID}" "${arg_CLSID_HEADER}"
            "${arg_CLSID_CONSTANT}")
    endif()
    set(server_line "")
    if(arg_LOCAL_SERVER)
        set(server_line "server=local\n")
    endif()
    set(entry_name "${arg_PROGID}.server")
    set(build_entry "clsid=${arg_CLSID}\nmodule=$<TARGET_FILE:${module}>\n${server_line}")

    if(arg_REGISTRY_DIRECTORY)
        file(GENERATE OUTPUT "${arg_REGISTRY_DIRECTORY}/${entry_name}" CONTENT "${build_entry}")
        return()
    endif()

    file(GENERATE OUTPUT "${ZASK_AUTOMATION_BUILD_REGISTRY}/${entry_name}"
        CONTENT "${build_entry}")

    set(install_entry "${CMAKE_CURRENT_BINARY_DIR}/automation-install/${entry_name}")
    file(GENERATE OUTPUT "${install_entry}"
        CONTENT "clsid=${arg_CLSID}\nmodule=$<TARGET_FILE_NAME:${module}>\n${server_line}")
    set_target_properties(${module} PROPERTIES INSTALL_RPATH "\$ORIGIN/..")
    install(TARGETS ${module} LIBRARY DESTINATION "${ZASK_AUTOMATION_REGISTRY_DIR}")
    install(FILES "${install_entry}" DESTINATION "${ZASK_AUTOMATION_REGISTRY_DIR}")
endfunction()

# The registry form {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx} as a C++ constant
# of the automation layer's GUID.
function(_zask_write_clsid_header module clsid header constant)
    set(where "zask_register_automation_server(${module})")
    if(NOT constant MATCHES "^([A-Za-z_][A-Za-z0-9_:]*)::([A-Za-z_][A-Za-z0-9_]*)$")
        message(FATAL_ERROR "${where}: CLSID_CONSTANT '${constant}' must be <namespace>::<name>")
    endif()
    set(ZASK_CLSID_NAMESPACE "${CMAKE_MATCH_1}")
    set(ZASK_CLSID_NAME "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "^{(.*)}$" "\\1" digits "${clsid}")
    string(REPLACE "-" ";" groups "${digits}")
    set(lengths "")
    foreach(group IN LISTS groups)
        string(LENGTH "${group}" length)
        list(APPEND lengths ${length})
    endforeach()
    if(NOT lengths STREQUAL "8;4;4;4;12")
        message(FATAL_ERROR "${where}: bad CLSID '${clsid}'")
    endif()
    string(REPLACE "-" "" digits "${digits}")
    string(SUBSTRING "${digits}" 0 8 data1)
    string(SUBSTRING "${digits}" 8 4 data2)
    string(SUBSTRING "${digits}" 12 4 data3)
    set(data4 "")
    foreach(offset RANGE 16 30 2)
        string(SUBSTRING "${digits}" ${offset} 2 byte)
        list(APPEND data4 "0x${byte}")
    endforeach()
    list(JOIN data4 ", " data4)
    set(ZASK_CLSID_TEXT "${clsid}")
    set(ZASK_CLSID_INITIALIZER "0x${data1}, 0x${data2}, 0x${data3}, {${data4}}")
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${module}_clsid")
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/AutomationClassId.h.in"
        "${folder}/${header}" @ONLY)
    target_include_directories(${module} PUBLIC "${folder}")
endfunction()
