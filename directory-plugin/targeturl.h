// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

class QUrl;

/**
 * Whether trigger() may hand @p url to KIO as the target of an action.
 *
 * Refused: an invalid, empty or relative URL; a file URL naming a host other than localhost;
 * a local path that is not absolute and in normal form (a "." or ".." segment, however it is
 * spelled, an empty segment, a NUL character) and the root folder. One trailing slash is
 * allowed: it names the folder itself. URLs of other schemes are KIO's to judge.
 */
bool isSafeActionTarget(const QUrl &url);
