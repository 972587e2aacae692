# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# FindLibreOfficeSDK
# ------------------
#
# Finds LibreOffice's UNO SDK for C++: its headers, the four UNO runtime
# libraries, cppumaker and the office's type libraries that cppumaker reads.
#
# Where to look (ordinary variables or cache entries):
#   LibreOfficeSDK_PROGRAM_DIR  the office's program folder: the runtime and
#                               the type libraries (/usr/lib/libreoffice/program)
#   LibreOfficeSDK_SDK_DIR      the SDK folder (/usr/lib/libreoffice/sdk)
#
# Results:
#   LibreOfficeSDK_FOUND
#   LibreOfficeSDK_INCLUDE_DIR
#   LibreOfficeSDK_LIBRARIES
#   LibreOfficeSDK_TYPE_FILES    the type libraries, types.rdb and offapi.rdb
#   LibreOfficeSDK::UNO          the runtime: SDK headers, the libraries, the
#                                compiler's UNO environment, and a run path
#                                to the program folder, where the runtime's
#                                libraries and type libraries live
#   LibreOfficeSDK::cppumaker    the header generator
#
#   libreoffice_sdk_add_uno_headers(<target> TYPES <type>...)
#     An INTERFACE library <target> with the C++ headers of the named UNO
#     types (com.sun.star.frame.XModel, ...) and of everything they depend on,
#     generated from the office's own type libraries, so they always match the
#     runtime they are loaded against. It links LibreOfficeSDK::UNO.
include_guard(GLOBAL)

if(NOT DEFINED LibreOfficeSDK_PROGRAM_DIR)
    set(LibreOfficeSDK_PROGRAM_DIR "/usr/lib/libreoffice/program" CACHE PATH
        "LibreOffice's program folder: the office binaries and the UNO runtime")
endif()
if(NOT DEFINED LibreOfficeSDK_SDK_DIR)
    set(LibreOfficeSDK_SDK_DIR "/usr/lib/libreoffice/sdk" CACHE PATH "LibreOffice's SDK folder")
endif()

find_program(LibreOfficeSDK_CPPUMAKER cppumaker
    HINTS "${LibreOfficeSDK_SDK_DIR}/bin" NO_DEFAULT_PATH)
find_path(LibreOfficeSDK_INCLUDE_DIR cppuhelper/bootstrap.hxx
    HINTS /usr/include/libreoffice "${LibreOfficeSDK_SDK_DIR}/include")
set(_libreoffice_sdk_library_variables "")
set(LibreOfficeSDK_LIBRARIES "")
foreach(_name uno_cppu uno_cppuhelpergcc3 uno_sal uno_salhelpergcc3)
    find_library(LibreOfficeSDK_${_name}_LIBRARY ${_name}
        HINTS "${LibreOfficeSDK_SDK_DIR}/lib" "${LibreOfficeSDK_PROGRAM_DIR}" NO_DEFAULT_PATH)
    list(APPEND _libreoffice_sdk_library_variables LibreOfficeSDK_${_name}_LIBRARY)
    list(APPEND LibreOfficeSDK_LIBRARIES "${LibreOfficeSDK_${_name}_LIBRARY}")
endforeach()
find_file(LibreOfficeSDK_TYPES_RDB types.rdb
    HINTS "${LibreOfficeSDK_PROGRAM_DIR}" NO_DEFAULT_PATH)
find_file(LibreOfficeSDK_OFFAPI_RDB offapi.rdb
    HINTS "${LibreOfficeSDK_PROGRAM_DIR}/types" NO_DEFAULT_PATH)
set(LibreOfficeSDK_TYPE_FILES "${LibreOfficeSDK_TYPES_RDB}" "${LibreOfficeSDK_OFFAPI_RDB}")

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibreOfficeSDK
    REQUIRED_VARS LibreOfficeSDK_CPPUMAKER LibreOfficeSDK_INCLUDE_DIR
        ${_libreoffice_sdk_library_variables}
        LibreOfficeSDK_TYPES_RDB LibreOfficeSDK_OFFAPI_RDB)
mark_as_advanced(LibreOfficeSDK_CPPUMAKER LibreOfficeSDK_INCLUDE_DIR
    ${_libreoffice_sdk_library_variables} LibreOfficeSDK_TYPES_RDB LibreOfficeSDK_OFFAPI_RDB)

if(LibreOfficeSDK_FOUND AND NOT TARGET LibreOfficeSDK::UNO)
    add_library(LibreOfficeSDK::UNO INTERFACE IMPORTED)
    set_target_properties(LibreOfficeSDK::UNO PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${LibreOfficeSDK_INCLUDE_DIR}"
        INTERFACE_COMPILE_DEFINITIONS "LINUX;UNX;CPPU_ENV=gcc3"
        INTERFACE_LINK_LIBRARIES "${LibreOfficeSDK_LIBRARIES}"
        INTERFACE_LINK_OPTIONS "LINKER:-rpath,${LibreOfficeSDK_PROGRAM_DIR}")
    add_executable(LibreOfficeSDK::cppumaker IMPORTED)
    set_target_properties(LibreOfficeSDK::cppumaker PROPERTIES
        IMPORTED_LOCATION "${LibreOfficeSDK_CPPUMAKER}")
endif()

function(libreoffice_sdk_add_uno_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "TYPES")
    if(NOT arg_TYPES)
        message(FATAL_ERROR "libreoffice_sdk_add_uno_headers(${target}): TYPES is required")
    endif()
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    set(stamp "${folder}.stamp")
    list(TRANSFORM arg_TYPES PREPEND "-T" OUTPUT_VARIABLE type_arguments)
    add_custom_command(
        OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" -E rm -rf "${folder}"
        COMMAND LibreOfficeSDK::cppumaker "-O${folder}" ${type_arguments}
            ${LibreOfficeSDK_TYPE_FILES}
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS ${LibreOfficeSDK_TYPE_FILES}
        COMMENT "Generating the UNO headers of ${target}"
        VERBATIM)
    add_custom_target(${target}_generation DEPENDS "${stamp}")
    add_library(${target} INTERFACE)
    add_dependencies(${target} ${target}_generation)
    target_include_directories(${target} SYSTEM INTERFACE "${folder}")
    target_link_libraries(${target} INTERFACE LibreOfficeSDK::UNO)
endfunction()
