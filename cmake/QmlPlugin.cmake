# SPDX-FileCopyrightText: 2026 The Corvanta developers
# SPDX-License-Identifier: BSD-3-Clause

# The QML modules of the build tree live here: QML2_IMPORT_PATH=<build>/qml finds them
# without an install.
set(QML_BUILD_DIR "${CMAKE_BINARY_DIR}/qml")

# Each module's plugins.qmltypes describes its types for QML tooling (qmllint, qmlls, Qt
# Creator). Qt 5 dumps it from the loaded plugin with qmlplugindump; Qt 6's tools read what
# Qt 6's type registrar writes from moc's description of the classes, and warn about a dump.
if(QT_MAJOR_VERSION EQUAL 6)
    find_package(Qt6 ${QT_MIN_VERSION} CONFIG REQUIRED COMPONENTS QmlModels)
    set(_map "${CMAKE_CURRENT_LIST_DIR}/qmlplugin-qt6.map")
else()
    get_target_property(_qmake_location Qt5::qmake IMPORTED_LOCATION)
    get_filename_component(_qt_bin_dirs "${_qmake_location}" DIRECTORY)
    find_program(QMLPLUGINDUMP_EXECUTABLE NAMES qmlplugindump-qt5 qmlplugindump HINTS ${_qt_bin_dirs} NO_DEFAULT_PATH)
    find_program(QMLPLUGINDUMP_EXECUTABLE NAMES qmlplugindump-qt5 qmlplugindump REQUIRED)
    set(_map "${CMAKE_CURRENT_LIST_DIR}/qmlplugin.map")
endif()
set(_qml_plugin_dump_script "${CMAKE_CURRENT_LIST_DIR}/QmlPluginDump.cmake")

# Qt 6: writes <types_file> with qmltyperegistrar from the meta-objects of <target> and the
# declarations in the source folder's qmltypes.h, which name the module's types as the
# target registers them. That header only goes through moc: the target registers its types
# itself. The types that QtCore, QtQml and QtQml.Models describe are taken from there.
function(_qml_register_types target uri types_file)
    set(declarations "${CMAKE_CURRENT_SOURCE_DIR}/qmltypes.h")
    if(NOT EXISTS "${declarations}")
        message(FATAL_ERROR "${target}: ${declarations} must declare the module's QML types for Qt 6's tools")
    endif()
    set(work_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_qmltypes")
    # moc writes its description next to the code it generates, which nothing compiles.
    set(declarations_json "${work_dir}/moc_qmltypes.cpp.json")
    add_custom_command(
        OUTPUT "${declarations_json}"
        COMMAND Qt6::moc --output-json
            "-I$<JOIN:$<TARGET_PROPERTY:Qt6::Qml,INTERFACE_INCLUDE_DIRECTORIES>,;-I>"
            -o "${work_dir}/moc_qmltypes.cpp" "${declarations}"
        DEPENDS "${declarations}" Qt6::moc
        COMMENT "Reading the QML type declarations of ${uri}"
        COMMAND_EXPAND_LISTS
        VERBATIM
    )
    # AUTOMOC does not run moc again when only its options change, so a build folder from
    # before moc was asked for its descriptions would lack them: a folder of its own starts afresh.
    set_target_properties(${target} PROPERTIES AUTOGEN_BUILD_DIR "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen_json")
    qt6_extract_metatypes(${target} MANUAL_MOC_JSON_FILES "${declarations_json}")
    get_target_property(metatypes ${target} INTERFACE_QT_META_TYPES_BUILD_FILE)

    # Qt's targets hand out their metatypes to a target that asks for them.
    set_target_properties(${target} PROPERTIES QT_CONSUMES_METATYPES TRUE)
    set(foreign_list "${work_dir}/foreign-types.txt")
    set(foreign "")
    foreach(module Core Qml QmlModels)
        list(APPEND foreign "$<TARGET_PROPERTY:Qt6::${module},INTERFACE_SOURCES>")
    endforeach()
    file(GENERATE OUTPUT "${foreign_list}" CONTENT "--foreign-types=$<JOIN:$<REMOVE_DUPLICATES:${foreign}>,$<COMMA>>\n" TARGET ${target})

    add_custom_command(
        OUTPUT "${types_file}"
        COMMAND Qt6::qmltyperegistrar
            "--generate-qmltypes=${types_file}"
            "--import-name=${uri}"
            --major-version=1
            --minor-version=0
            "@${foreign_list}"
            -o "${work_dir}/qmltyperegistrations.cpp"
            "${metatypes}"
        DEPENDS "${metatypes}" "${foreign_list}" Qt6::qmltyperegistrar
        COMMENT "Writing the QML types of ${uri}"
        VERBATIM
    )
    # A source of the plugin that is not compiled: building the plugin writes it.
    target_sources(${target} PRIVATE "${types_file}")
endfunction()

# add_qml_plugin(<target> URI <uri>)
#
# A QML extension plugin as a SHARED library (so it carries a soname, unlike a MODULE
# library), exporting only the plugin entry points, laid out with the qmldir of the current
# source folder in <build>/qml/<uri path>/ and installed to the same place under
# KDE_INSTALL_QMLDIR, with the module's plugins.qmltypes: on Qt 5 dumped from the built
# plugin after each link, on Qt 6 written by the type registrar from the source folder's
# qmltypes.h. The targets are listed in the global property QML_PLUGIN_TARGETS.
function(add_qml_plugin target)
    cmake_parse_arguments(ARG "" "URI" "" ${ARGN})
    string(REPLACE "." "/" module_path "${ARG_URI}")
    set(module_dir "${QML_BUILD_DIR}/${module_path}")
    set(types_file "${module_dir}/plugins.qmltypes")

    add_library(${target} SHARED)
    set_property(GLOBAL APPEND PROPERTY QML_PLUGIN_TARGETS ${target})
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY "${module_dir}"
        QML_MODULE_URI "${ARG_URI}"
        QML_MODULE_DIR "${module_dir}"
    )
    set(map "${_map}")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${map}")

    configure_file("${CMAKE_CURRENT_SOURCE_DIR}/qmldir" "${module_dir}/qmldir" COPYONLY)

    if(QT_MAJOR_VERSION EQUAL 6)
        _qml_register_types(${target} "${ARG_URI}" "${types_file}")
    else()
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND "${CMAKE_COMMAND}"
                "-DQMLPLUGINDUMP=${QMLPLUGINDUMP_EXECUTABLE}"
                "-DURI=${ARG_URI}"
                "-DIMPORT_DIR=${QML_BUILD_DIR}"
                "-DOUTPUT=${types_file}"
                -P "${_qml_plugin_dump_script}"
            COMMENT "Dumping the QML types of ${ARG_URI}"
            VERBATIM
        )
    endif()

    install(TARGETS ${target} DESTINATION "${KDE_INSTALL_QMLDIR}/${module_path}")
    install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/qmldir" "${types_file}"
        DESTINATION "${KDE_INSTALL_QMLDIR}/${module_path}")
endfunction()

# The modules that a program registers itself, described for QML tooling only: never on
# an import path at run time.
set(QML_TOOLING_DIR "${CMAKE_BINARY_DIR}/qml-tooling")

# add_qml_type_info(<target> URI <uri> [DEPENDS <module>...])
#
# Qt 6: describes the QML module <uri> that <target> registers in C++ (no plugin) for
# qmllint, in <build>/qml-tooling/<uri path>/: a qmldir naming the modules its types use and
# the plugins.qmltypes of the source folder's qmltypes.h. Qt 5 has no such description.
function(add_qml_type_info target)
    cmake_parse_arguments(ARG "" "URI" "DEPENDS" ${ARGN})
    if(NOT QT_MAJOR_VERSION EQUAL 6)
        return()
    endif()
    string(REPLACE "." "/" module_path "${ARG_URI}")
    set(module_dir "${QML_TOOLING_DIR}/${module_path}")
    set(qmldir "module ${ARG_URI}\ntypeinfo plugins.qmltypes\n")
    foreach(module IN LISTS ARG_DEPENDS)
        string(APPEND qmldir "depends ${module}\n")
    endforeach()
    file(GENERATE OUTPUT "${module_dir}/qmldir" CONTENT "${qmldir}")
    _qml_register_types(${target} "${ARG_URI}" "${module_dir}/plugins.qmltypes")
endfunction()
