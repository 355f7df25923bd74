// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// IconColorizer in a QApplication host, where the style makes the pixmaps of the other icon
// modes (greyed when disabled, tinted when selected): the colour is always the Normal one.

#include "appsandbox.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>

namespace
{
QPixmap filled(const QColor &color)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(color);
    return QPixmap::fromImage(image);
}

QColor colorOf(QObject *colorizer, const QVariant &argument)
{
    QColor color;
    QMetaObject::invokeMethod(colorizer, "dominantColor", Q_RETURN_ARG(QColor, color), Q_ARG(QVariant, argument));
    return color;
}
}

class IconColorizerWidgetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void normalModeOfEachPixmap();
    void normalModeOfThemeIcon_data();
    void normalModeOfThemeIcon();

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    QObject *m_colorizer = nullptr;
};

void IconColorizerWidgetsTest::init()
{
    QVERIFY(qobject_cast<QApplication *>(QCoreApplication::instance()));
    m_engine = createBuildTreeEngine();
    QString errors;
    m_root = createFromQml(m_engine.get(), "import QtQml 2.15\nimport org.fenndorival 1.0\nQtObject { property QtObject colorizer: IconColorizer }\n", &errors);
    QVERIFY2(m_root, qPrintable(errors));
    m_colorizer = m_root->property("colorizer").value<QObject *>();
    QVERIFY(m_colorizer);
}

void IconColorizerWidgetsTest::cleanup()
{
    m_colorizer = nullptr;
    m_root.reset();
    m_engine.reset();
}

// A pixmap of its own for every mode and state: only Normal, Off gives red.
void IconColorizerWidgetsTest::normalModeOfEachPixmap()
{
    QIcon icon;
    icon.addPixmap(filled(QColor(250, 0, 0)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(filled(QColor(0, 250, 0)), QIcon::Active, QIcon::Off);
    icon.addPixmap(filled(QColor(0, 0, 250)), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(filled(QColor(250, 250, 0)), QIcon::Selected, QIcon::Off);
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled, QIcon::Selected}) {
        icon.addPixmap(filled(QColor(250, 0, 250)), mode, QIcon::On);
    }
    QCOMPARE(colorOf(m_colorizer, QVariant::fromValue(icon)), QColor(250, 0, 0));
}

void IconColorizerWidgetsTest::normalModeOfThemeIcon_data()
{
    QTest::addColumn<int>("otherMode");

    QTest::newRow("not Disabled") << int(QIcon::Disabled);
    QTest::newRow("not Selected") << int(QIcon::Selected);
}

// A theme icon has one pixmap; the style makes the others from it.
void IconColorizerWidgetsTest::normalModeOfThemeIcon()
{
    QFETCH(int, otherMode);

    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    QVERIFY(QDir().mkpath(themes.filePath(QStringLiteral("modes/apps/64"))));
    QFile index(themes.filePath(QStringLiteral("modes/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Modes\nDirectories=apps/64\n\n[apps/64]\nSize=64\nType=Fixed\n");
    index.close();
    QVERIFY(filled(QColor(200, 40, 40)).save(themes.filePath(QStringLiteral("modes/apps/64/fenndorival-mode.png")), "PNG"));
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("modes"));

    // The style really changes that mode's pixmap here, or the comparison would prove nothing.
    const QIcon icon = QIcon::fromTheme(QStringLiteral("fenndorival-mode"));
    const QColor normal = icon.pixmap(QSize(64, 64), QIcon::Normal).toImage().pixelColor(32, 32);
    QCOMPARE(normal, QColor(200, 40, 40));
    QVERIFY(icon.pixmap(QSize(64, 64), QIcon::Mode(otherMode)).toImage().pixelColor(32, 32) != normal);

    QCOMPARE(colorOf(m_colorizer, QStringLiteral("fenndorival-mode")), normal);
}

int main(int argc, char **argv)
{
    AppSandbox sandbox;
    if (!sandbox.isValid()) {
        return 1;
    }
    QApplication app(argc, argv);
    IconColorizerWidgetsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "iconcolorizerwidgetstest.moc"
