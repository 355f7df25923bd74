# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause

# The QML modules of the build tree live here: QML2_IMPORT_PATH=<build>/qml finds them
# without an install.
set(QML_BUILD_DIR "${CMAKE_BINARY_DIR}/qml")

# Qt's dump tool describes each module's types for QML tooling (plugins.qmltypes); it lives
# with the other Qt tools of the Qt version built against.
if(QT_MAJOR_VERSION EQUAL 6)
    set(_qt_bin_dirs "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}")
    set(_map "${CMAKE_CURRENT_LIST_DIR}/qmlplugin-qt6.map")
else()
    get_target_property(_qmake_location Qt5::qmake IMPORTED_LOCATION)
    get_filename_component(_qt_bin_dirs "${_qmake_location}" DIRECTORY)
    set(_map "${CMAKE_CURRENT_LIST_DIR}/qmlplugin.map")
endif()
find_program(QMLPLUGINDUMP_EXECUTABLE NAMES qmlplugindump-qt${QT_MAJOR_VERSION} qmlplugindump HINTS ${_qt_bin_dirs} NO_DEFAULT_PATH)
find_program(QMLPLUGINDUMP_EXECUTABLE NAMES qmlplugindump-qt${QT_MAJOR_VERSION} qmlplugindump REQUIRED)
set(_qml_plugin_dump_script "${CMAKE_CURRENT_LIST_DIR}/QmlPluginDump.cmake")

# add_qml_plugin(<target> URI <uri>)
#
# A QML extension plugin as a SHARED library (so it carries a soname, unlike a MODULE
# library), exporting only the plugin entry points, laid out with the qmldir of the current
# source folder in <build>/qml/<uri path>/ and installed to the same place under
# KDE_INSTALL_QMLDIR. After each link the module's plugins.qmltypes is dumped from the build
# tree next to it and installed with it.
function(add_qml_plugin target)
    cmake_parse_arguments(ARG "" "URI" "" ${ARGN})
    string(REPLACE "." "/" module_path "${ARG_URI}")
    set(module_dir "${QML_BUILD_DIR}/${module_path}")

    add_library(${target} SHARED)
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY "${module_dir}"
        QML_MODULE_URI "${ARG_URI}"
        QML_MODULE_DIR "${module_dir}"
    )
    set(map "${_map}")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")

    configure_file("${CMAKE_CURRENT_SOURCE_DIR}/qmldir" "${module_dir}/qmldir" COPYONLY)

    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}"
            "-DQMLPLUGINDUMP=${QMLPLUGINDUMP_EXECUTABLE}"
            "-DURI=${ARG_URI}"
            "-DIMPORT_DIR=${QML_BUILD_DIR}"
            "-DOUTPUT=${module_dir}/plugins.qmltypes"
            -P "${_qml_plugin_dump_script}"
        COMMENT "Dumping the QML types of ${ARG_URI}"
        VERBATIM
    )

    install(TARGETS ${target} DESTINATION "${KDE_INSTALL_QMLDIR}/${module_path}")
    install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/qmldir" "${module_dir}/plugins.qmltypes"
        DESTINATION "${KDE_INSTALL_QMLDIR}/${module_path}")
endfunction()
