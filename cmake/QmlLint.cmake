# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause

# Qt's qmllint for the Qt version built against; the tests that use it are left out (with a
# note) where it is not installed.
if(QT_MAJOR_VERSION EQUAL 6)
    if(TARGET Qt6::qmllint)
        get_target_property(QMLLINT_EXECUTABLE Qt6::qmllint IMPORTED_LOCATION)
    else()
        find_program(QMLLINT_EXECUTABLE NAMES qmllint6 qmllint HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" NO_DEFAULT_PATH)
    endif()
    # Qt 6 lints the files against the modules' qmltypes and its own modules.
    set(_qmllint_args --ignore-settings --max-warnings 0 -I "${QML_BUILD_DIR}" -I "${QML_TOOLING_DIR}")
    set(_qmllint_check_args ${_qmllint_args})
else()
    get_target_property(_qmake_location Qt5::qmake IMPORTED_LOCATION)
    get_filename_component(_qt_bin_dir "${_qmake_location}" DIRECTORY)
    find_program(QMLLINT_EXECUTABLE NAMES qmllint-qt5 qmllint HINTS "${_qt_bin_dir}" NO_DEFAULT_PATH)
    execute_process(COMMAND "${_qmake_location}" -query QT_INSTALL_QML OUTPUT_VARIABLE _qt_qml_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    # Qt 5's qmllint checks the syntax; its -U also resolves names against the qmltypes,
    # but takes attached properties, QPalette and QtQml's Component and Connections for
    # unknown: it checks only the files that avoid them.
    set(_qmllint_args)
    set(_qmllint_check_args -U -I "${QML_BUILD_DIR}" -I "${_qt_qml_dir}")
endif()
find_program(BASH_EXECUTABLE bash)
if(NOT QMLLINT_EXECUTABLE OR NOT BASH_EXECUTABLE)
    message(STATUS "qmllint not found: the QML sources are not linted")
endif()

# add_qmllint_test(<name> [CHECK_NAMES] [EXPECT <word>...] SOURCES <path>...)
#
# A ctest test qmllint_<name> that lints the .qml files, folders (all their .qml files) and
# Markdown files (their ```qml blocks) of SOURCES with tools/qmllint.sh against the build
# tree's modules, and passes when qmllint finds nothing. CHECK_NAMES asks Qt 5's qmllint to
# check names too (-U); Qt 6's always does. EXPECT turns it round: the test passes when
# qmllint fails with one finding for each word, each naming it.
function(add_qmllint_test name)
    cmake_parse_arguments(ARG "CHECK_NAMES" "" "EXPECT;SOURCES" ${ARGN})
    if(NOT QMLLINT_EXECUTABLE OR NOT BASH_EXECUTABLE)
        return()
    endif()
    set(args ${_qmllint_args})
    if(ARG_CHECK_NAMES)
        set(args ${_qmllint_check_args})
    endif()
    set(expect)
    foreach(word IN LISTS ARG_EXPECT)
        list(APPEND expect --expect "${word}")
    endforeach()
    add_test(NAME qmllint_${name}
        COMMAND "${BASH_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/tools/qmllint.sh"
            --work "${CMAKE_CURRENT_BINARY_DIR}/qmllint_${name}" ${expect}
            "${QMLLINT_EXECUTABLE}" ${args} -- ${ARG_SOURCES}
    )
    set_tests_properties(qmllint_${name} PROPERTIES TIMEOUT 120)
endfunction()
