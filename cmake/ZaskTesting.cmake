# SPDX-FileCopyrightText: 2026 Zask maintainers
# SPDX-License-Identifier: GPL-3.0-or-later

# zask_add_test(NAME <ctest name>
#     [SOURCES <file>...] [LIBRARIES <library>...]
#     [COMMAND <command> [<argument>...]]
#     TIMEOUT <seconds>
#     [ENVIRONMENT <VAR=value>...])
#
# Registers one ctest case. With SOURCES it first builds them into a test
# executable named after the first source (tst_foo.cpp makes tst_foo),
# linking LIBRARIES and Qt Test; the case then runs that executable unless
# COMMAND says otherwise (e.g. "${ZASK_WITH_XVFB}" $<TARGET_FILE:tst_foo>).
# Without SOURCES, COMMAND is required: a second run of another test's
# executable, or an outside checker. Every case has a timeout.
include_guard(GLOBAL)

# Runs a test under a private X server of its own.
set(ZASK_WITH_XVFB "${PROJECT_SOURCE_DIR}/tests/with-xvfb.sh")

function(zask_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TIMEOUT"
        "SOURCES;LIBRARIES;COMMAND;ENVIRONMENT")
    if(NOT arg_NAME OR NOT arg_TIMEOUT)
        message(FATAL_ERROR "zask_add_test(${arg_NAME}): NAME and TIMEOUT are required")
    endif()
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "zask_add_test(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(arg_SOURCES)
        list(GET arg_SOURCES 0 first)
        get_filename_component(executable "${first}" NAME_WE)
        qt_add_executable(${executable} ${arg_SOURCES})
        target_link_libraries(${executable} PRIVATE ${arg_LIBRARIES} Qt6::Test)
        if(NOT arg_COMMAND)
            set(arg_COMMAND ${executable})
        endif()
    elseif(NOT arg_COMMAND)
        message(FATAL_ERROR "zask_add_test(${arg_NAME}): SOURCES or COMMAND is required")
    endif()
    add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
    set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    if(arg_ENVIRONMENT)
        set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
endfunction()
