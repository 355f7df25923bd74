# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause

# cmake -DQMLPLUGINDUMP=<tool> -DURI=<uri> -DIMPORT_DIR=<build>/qml -DOUTPUT=<file> -P QmlPluginDump.cmake
#
# Writes the qmltypes description of module <uri> 1.0 as the dump tool sees it when loading
# the plugin from the build tree. The tool's chatter goes to the build log only on failure.

get_filename_component(import_parent "${IMPORT_DIR}" DIRECTORY)
get_filename_component(import_name "${IMPORT_DIR}" NAME)

# Qt 5 reads the first, Qt 6 the second.
set(ENV{QML2_IMPORT_PATH} "${IMPORT_DIR}")
set(ENV{QML_IMPORT_PATH} "${IMPORT_DIR}")
set(ENV{QT_QPA_PLATFORM} "offscreen")

# Run from the import folder's parent with a relative path, so the installed file does not
# record the build folder.
execute_process(
    COMMAND "${QMLPLUGINDUMP}" -nonrelocatable "${URI}" 1.0 "${import_name}"
    WORKING_DIRECTORY "${import_parent}"
    OUTPUT_VARIABLE types
    ERROR_VARIABLE log
    RESULT_VARIABLE result
)
if(NOT result EQUAL 0 OR NOT types MATCHES "Component")
    message(FATAL_ERROR "qmlplugindump failed for ${URI} (${result}):\n${log}")
endif()

# Keep the old file when nothing changed, so that dependent steps are not redone.
set(tmp "${OUTPUT}.tmp")
file(WRITE "${tmp}" "${types}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${tmp}" "${OUTPUT}")
file(REMOVE "${tmp}")
