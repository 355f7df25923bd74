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
 * allowed: it names the folder itself. Every other scheme gets the same care for its path: no
 * "." or ".." segment, no empty segment inside it and no NUL character; its root ("" or "/")
 * is allowed, except in trash:, where only a trashed entry itself is a target (see below).
 */
bool isSafeActionTarget(const QUrl &url);

/// Whether @p url is in KIO's trash (the trash: scheme).
bool isTrashUrl(const QUrl &url);

/**
 * Whether @p url names one entry directly in the trash, as KIO lists it: "trash:/" and one
 * segment (one trailing slash allowed), without host, query or fragment. KIO's trash worker
 * drops the record of a trashed item when asked about a path below it that it cannot find,
 * so paths below a trashed folder, and the trash itself, are not acted on.
 */
bool isTrashEntryUrl(const QUrl &url);
