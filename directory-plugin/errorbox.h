// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#pragma once

class QString;

/**
 * Shows @p text in an error box and returns at once. KIO's own boxes run a nested event loop
 * until they are closed, inside the host's event loop: a shell's timers, listings and deletions
 * would run inside it, its panels frozen meanwhile. This box is not modal and deletes itself
 * when closed. Only for a QApplication host.
 */
void showErrorBox(const QString &text);

/// As showErrorBox(), for a warning that a job reports.
void showWarningBox(const QString &text);
