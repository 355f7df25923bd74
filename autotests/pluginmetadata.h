// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

// What Qt's plugin loader reads from a plugin library without running it, for each Qt version:
// the entry point that hands out the metadata, the ELF section that holds it, and the bytes
// of both for a release build of a QML extension plugin whose class is @p className.

#include <QByteArray>
#include <QtGlobal>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>

#if QT_VERSION_MAJOR >= 6
#include <QPluginMetaData>
#endif

namespace PluginMetaData
{
// The metadata proper, the same CBOR map on both versions: IID and class name.
inline QByteArray cborMap(const QByteArray &className)
{
    QByteArray map;
    map.append(char(0xBF)); // map of indefinite length
    map.append(char(0x02)); // key: IID
    map.append(char(0x78)).append(char(0x28)); // text of 40 bytes
    map.append("org.qt-project.Qt.QQmlExtensionInterface");
    map.append(char(0x03)); // key: class name
    if (className.size() < 24) {
        map.append(char(0x60 + className.size())); // text of up to 23 bytes
    } else {
        map.append(char(0x78)).append(char(className.size())); // text of 24 to 255 bytes
    }
    map.append(className);
    map.append(char(0xFF)); // end of map
    return map;
}

#if QT_VERSION_MAJOR >= 6
inline const char *entryPointName()
{
    return "qt_plugin_query_metadata_v2";
}

inline const char *sectionName()
{
    return ".note.qt.metadata";
}

constexpr quint32 sectionType = SHT_NOTE;

// The header's CPU level byte carries the debug flag.
inline bool marksDebugBuild(const QByteArray &entryPointBlock)
{
    return entryPointBlock.size() > 3 && (quint8(entryPointBlock.at(3)) & 0x80) != 0;
}

// Qt 6 keeps the block in an ELF note: named "qt-project!", of type 0x74510001, its
// description a 4-byte header (format 1, Qt major and minor, the CPU level the code needs:
// 1 for the x86-64 baseline, plus 0x80 in a debug build) followed by the map. The note and
// its description are 8-byte aligned and padded with zeros to a multiple of 8.
inline QByteArray descriptionHeader()
{
    QByteArray header;
    header.append(char(1));
    header.append(char(QT_VERSION_MAJOR));
    header.append(char(QT_VERSION_MINOR));
    header.append(char(1));
    return header;
}

inline QByteArray paddedTo8(QByteArray bytes)
{
    bytes.append(QByteArray((8 - bytes.size() % 8) % 8, '\0'));
    return bytes;
}

inline QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.append(char((value >> (8 * i)) & 0xFF));
    }
    return bytes;
}

inline QByteArray expectedSection(const QByteArray &className)
{
    QByteArray description = descriptionHeader();
    description.append(cborMap(className));
    QByteArray note;
    note.append(littleEndian32(12)); // name size, with its terminating zero
    note.append(littleEndian32(quint32(description.size())));
    note.append(littleEndian32(0x74510001));
    note.append("qt-project!", 12);
    note.append(description);
    return paddedTo8(note);
}

// The entry point hands out the note's description and its padding.
inline QByteArray expectedEntryPointBlock(const QByteArray &className)
{
    QByteArray note(24, '\0');
    note.append(descriptionHeader());
    note.append(cborMap(className));
    return paddedTo8(note).mid(24);
}

// Where the handed-out block starts in the section.
constexpr quint64 entryPointOffset = 24;

// The block that the entry point of the library @p handle hands out, in place; null when it
// has none. Qt 6's entry point gives the block's size.
inline QByteArray queryEntryPoint(void *handle, int)
{
    using Function = QPluginMetaData (*)();
    const auto function = reinterpret_cast<Function>(dlsym(handle, entryPointName()));
    if (!function) {
        return {};
    }
    const QPluginMetaData block = function();
    return QByteArray::fromRawData(static_cast<const char *>(block.data), qsizetype(block.size));
}

// The value of the loader's "version" key: Qt major and minor.
inline int loaderVersion()
{
    return (QT_VERSION_MAJOR << 16) | (QT_VERSION_MINOR << 8);
}
#else
inline const char *entryPointName()
{
    return "qt_plugin_query_metadata";
}

inline const char *sectionName()
{
    return ".qtmetadata";
}

constexpr quint32 sectionType = SHT_PROGBITS;

// Byte 15, the header's last, is 1 in a debug build.
inline bool marksDebugBuild(const QByteArray &entryPointBlock)
{
    return entryPointBlock.size() > 15 && entryPointBlock.at(15) != 0;
}

// Qt 5 keeps the block in a section of its own: a magic text, a 4-byte header (format 0,
// Qt 5.15, 0 for a release build) and the map, nothing else.
inline QByteArray expectedSection(const QByteArray &className)
{
    QByteArray block("QTMETADATA !", 12);
    block.append(char(0));
    block.append(char(5));
    block.append(char(15));
    block.append(char(0));
    block.append(cborMap(className));
    return block;
}

// The entry point hands out the whole section.
constexpr quint64 entryPointOffset = 0;

inline QByteArray expectedEntryPointBlock(const QByteArray &className)
{
    return expectedSection(className);
}

// The block that the entry point of the library @p handle hands out, in place; null when it
// has none. Qt 5's entry point gives no size: the block is read as far as @p size.
inline QByteArray queryEntryPoint(void *handle, int size)
{
    using Function = const char *(*)();
    const auto function = reinterpret_cast<Function>(dlsym(handle, entryPointName()));
    if (!function || !function()) {
        return {};
    }
    return QByteArray::fromRawData(function(), size);
}

inline int loaderVersion()
{
    return 0x050F00;
}
#endif
}
