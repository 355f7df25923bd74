// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QVector>

#include <elf.h>

#include <algorithm>
#include <cstring>

// A just-big-enough reader of a 64-bit ELF file: its sections, symbols and dynamic entries.
class ElfReader
{
public:
    // If the file is not 64-bit ELF, or a section header lies past its end, this returns with
    // m_namesSection still 0, and isValid() reports false.
    explicit ElfReader(const QByteArray &file)
        : m_file(file)
    {
        const auto *header = at<Elf64_Ehdr>(0);
        // The entry size must equal sizeof(Elf64_Shdr) because the loop below steps through the
        // table by that size.
        if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
            || header->e_shentsize != sizeof(Elf64_Shdr)) {
            return;
        }
        for (int i = 0; i < header->e_shnum; ++i) {
            const auto *section = at<Elf64_Shdr>(header->e_shoff + i * sizeof(Elf64_Shdr));
            if (!section) {
                m_sections.clear();
                return;
            }
            m_sections.append(section);
        }
        m_namesSection = header->e_shstrndx;
    }

    bool isValid() const
    {
        // Index 0 is the reserved null section, so it doubles as "no name table found".
        return m_namesSection > 0 && m_namesSection < m_sections.size();
    }

    const Elf64_Shdr *section(const char *name) const
    {
        for (const Elf64_Shdr *section : m_sections) {
            if (string(m_namesSection, section->sh_name) == name) {
                return section;
            }
        }
        return nullptr;
    }

    QByteArray contents(const Elf64_Shdr *section) const
    {
        // A null section is accepted, so the result of section() can be passed straight in; it
        // gives an empty array, as does a range past the end of the file.
        if (!section || section->sh_offset + section->sh_size > quint64(m_file.size())) {
            return {};
        }
        return m_file.mid(int(section->sh_offset), int(section->sh_size));
    }

    // The names of the symbols that the library defines and lets others bind to.
    QByteArrayList exportedSymbols() const
    {
        QByteArrayList names;
        for (const Elf64_Shdr *section : m_sections) {
            if (section->sh_type != SHT_DYNSYM) {
                continue;
            }
            // Only whole entries are read: with 24-byte symbols, a section of 50 bytes yields
            // offsets 0 and 24, and the last 2 bytes are ignored.
            for (quint64 offset = 0; offset + sizeof(Elf64_Sym) <= section->sh_size; offset += sizeof(Elf64_Sym)) {
                const auto *symbol = at<Elf64_Sym>(section->sh_offset + offset);
                if (!symbol || symbol->st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol->st_info) == STB_LOCAL
                    || ELF64_ST_VISIBILITY(symbol->st_other) == STV_HIDDEN) {
                    continue;
                }
                // For a symbol table, sh_link is the index of the string table that holds its
                // names.
                names.append(string(int(section->sh_link), symbol->st_name));
            }
        }
        // Sorting frees callers from the linker's symbol order.
        std::sort(names.begin(), names.end());
        return names;
    }

    QByteArray soname() const
    {
        const Elf64_Shdr *dynamic = section(".dynamic");
        if (!dynamic) {
            return {};
        }
        for (quint64 offset = 0; offset + sizeof(Elf64_Dyn) <= dynamic->sh_size; offset += sizeof(Elf64_Dyn)) {
            const auto *entry = at<Elf64_Dyn>(dynamic->sh_offset + offset);
            if (entry && entry->d_tag == DT_SONAME) {
                // DT_SONAME holds an offset into the string table that sh_link names, not the text
                // itself.
                return string(int(dynamic->sh_link), entry->d_un.d_val);
            }
        }
        return {};
    }

private:
    // Returns a view into m_file rather than a copy, or null when the whole T does not fit.
    template<typename T>
    const T *at(quint64 offset) const
    {
        if (offset + sizeof(T) > quint64(m_file.size())) {
            return nullptr;
        }
        return reinterpret_cast<const T *>(m_file.constData() + offset);
    }

    QByteArray string(int tableIndex, quint64 offset) const
    {
        if (tableIndex <= 0 || tableIndex >= m_sections.size()) {
            return {};
        }
        const Elf64_Shdr *table = m_sections.at(tableIndex);
        if (offset >= table->sh_size || table->sh_offset + table->sh_size > quint64(m_file.size())) {
            return {};
        }
        const char *start = m_file.constData() + table->sh_offset + offset;
        // The length is capped at the rest of the table, so a name without a terminator stops
        // there. The bytes are copied, so the result does not depend on this reader.
        return QByteArray(start, int(qstrnlen(start, uint(table->sh_size - offset))));
    }

    // The pointers in m_sections point into this buffer, so it must not be modified after
    // construction.
    QByteArray m_file;
    QVector<const Elf64_Shdr *> m_sections;
    int m_namesSection = 0;
};
