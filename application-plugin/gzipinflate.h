// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

#include <QByteArray>

/** Whether @p data starts as a gzip file does (an SVGZ image, or anything else gzipped). */
bool isGzip(const QByteArray &data);

/**
 * Puts into @p output the bytes that the gzip file @p data holds (its members one after the
 * other). Answers false when it is no valid gzip file (a bad header, deflate data or checksum)
 * or when they would be more than @p limit bytes: inflating stops there.
 *
 * Qt inflates an SVGZ image, or any file that starts as gzip and that it reads as one,
 * without a bound: a 1 MiB file of zeros inflates to 1 GiB.
 */
bool inflateGzip(const QByteArray &data, qsizetype limit, QByteArray *output);
