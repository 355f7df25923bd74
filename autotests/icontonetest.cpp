// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "icontone.h"

#include <QGuiApplication>
#include <QIcon>
#include <QTest>

// Real icon themes' icons: which of them the demo draws in the text colour.
class IconToneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isMonochrome_data();
    void isMonochrome();
};

void IconToneTest::isMonochrome_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("monochrome");
    // Breeze draws its small action and folder icons as one-colour line drawings.
    QTest::newRow("breeze go-up") << "breeze"
                                  << "go-up" << 16 << true;
    QTest::newRow("breeze edit-copy") << "breeze"
                                      << "edit-copy" << 16 << true;
    QTest::newRow("breeze folder, small") << "breeze"
                                          << "folder" << 24 << true;
    // Its larger folder is blue.
    QTest::newRow("breeze folder, large") << "breeze"
                                          << "folder" << 48 << false;
    QTest::newRow("breeze image-png") << "breeze"
                                      << "image-png" << 24 << false;
    // Dark and grey, but with a white prompt: its own colours, not a shape to colour.
    QTest::newRow("breeze utilities-terminal") << "breeze"
                                               << "utilities-terminal" << 48 << false;
    QTest::newRow("breeze accessories-calculator") << "breeze"
                                                   << "accessories-calculator" << 48 << false;
    QTest::newRow("Adwaita go-up-symbolic") << "Adwaita"
                                            << "go-up-symbolic" << 16 << true;
    QTest::newRow("Adwaita folder-symbolic") << "Adwaita"
                                             << "folder-symbolic" << 16 << true;
    QTest::newRow("no such icon") << "breeze"
                                  << "corvanta-no-such-icon" << 16 << false;
    QTest::newRow("a path") << "breeze"
                            << "/usr/share/icons/breeze/actions/16/go-up.svg" << 16 << false;
    QTest::newRow("no name") << "breeze"
                             << "" << 16 << false;
}

void IconToneTest::isMonochrome()
{
    QFETCH(QString, theme);
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(bool, monochrome);
    QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(theme);
    IconTone tone;
    QCOMPARE(tone.isMonochrome(name, size), monochrome);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    IconToneTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "icontonetest.moc"
