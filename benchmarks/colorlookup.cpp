// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "colorlookup.h"

// Answers from its own copy of a hash, keyed by the variant's string form; an unknown name gives a
// default-constructed QColor.
ColorLookup::ColorLookup(const QHash<QString, QColor> &colors, QObject *parent)
    : QObject(parent)
    , m_colors(colors)
{
}

ColorLookup::~ColorLookup() = default;

QColor ColorLookup::dominantColor(const QVariant &iconVariant)
{
    return m_colors.value(iconVariant.toString());
}
