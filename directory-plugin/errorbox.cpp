// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "errorbox.h"

#include <QMessageBox>

namespace
{
void showBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok);
    // KIO's texts hold file names, which are no markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}
}

void showErrorBox(const QString &text)
{
    showBox(QMessageBox::Critical, QObject::tr("Error"), text);
}

void showWarningBox(const QString &text)
{
    showBox(QMessageBox::Warning, QObject::tr("Warning"), text);
}
