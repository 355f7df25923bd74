// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

class QIcon;
class QString;

/**
 * The icon in the image file at the absolute @p path, read without blocking: a null icon
 * unless the path names a regular file of sane size whose image header declares a sane size.
 *
 * The file is opened once and everything is decoded from what that one descriptor read, so
 * a name swapped for a FIFO or a device after the check is never opened by Qt.
 */
QIcon iconFromFile(const QString &path);
