// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// WCAG 2 contrast between colours, for edges that must stand out on any palette.
.pragma library

function channel(value) {
    return value <= 0.04045 ? value / 12.92 : Math.pow((value + 0.055) / 1.055, 2.4);
}

// Relative luminance: the linearised sRGB channels weighted 0.2126, 0.7152, 0.0722.
function luminance(colour) {
    return 0.2126 * channel(colour.r) + 0.7152 * channel(colour.g) + 0.0722 * channel(colour.b);
}

// (L1 + 0.05) / (L2 + 0.05), lighter over darker: 1 to 21.
function ratio(a, b) {
    const la = luminance(a);
    const lb = luminance(b);
    return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

// The colour of an edge between a surface and what lies around it: the least of towards
// (the palette's text colour) mixed into around that keeps 3:1 against both, WCAG 2's
// contrast for the edges of controls; towards itself where no mix does.
function edge(around, surface, towards) {
    for (let share = 0.3; share < 1; share += 0.05) {
        const mixed = Qt.rgba(around.r + (towards.r - around.r) * share,
                              around.g + (towards.g - around.g) * share,
                              around.b + (towards.b - around.b) * share, 1);
        // A little over 3:1, so that rounding to 8-bit channels keeps it.
        if (ratio(mixed, around) >= 3.2 && ratio(mixed, surface) >= 3.2) {
            return mixed;
        }
    }
    return towards;
}
