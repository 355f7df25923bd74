// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// Every ```qml block of README.md, run in a real QML engine with the build tree's modules,
// in a window, with its folder replaced by one of a few files so that the delegates are made:
// qmllint (ctest qmllint_readme) does not see every fault that the engine refuses, such as a
// required property that would override a final one of the delegate's type.

#include "modalwatchdog.h"
#include "sandboxedtestmain.h"
#include "testsandbox.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace
{
// The folder the examples list.
constexpr char exampleFolder[] = "file:///home/me/Documents";
}

class ReadmeExamplesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void examples_data();
    void examples();

private:
    QString m_folder;
};

void ReadmeExamplesTest::initTestCase()
{
    // Drawn without OpenGL, which the offscreen platform does not have.
    QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
    m_folder = TestSandbox::current()->filesDir() + QStringLiteral("/Documents");
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/folder")));
    for (const char *name : {"notes.txt", "report.txt"}) {
        QFile file(m_folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("text\n");
    }
}

void ReadmeExamplesTest::examples_data()
{
    QTest::addColumn<QByteArray>("source");

    QFile readme(QStringLiteral(README_FILE));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    int line = 0;
    int first = 0;
    bool inside = false;
    QByteArray block;
    while (!readme.atEnd()) {
        const QByteArray text = readme.readLine();
        ++line;
        if (inside && text.startsWith("```")) {
            QTest::newRow(qPrintable(QStringLiteral("README.md:%1").arg(first))) << block;
            inside = false;
        } else if (inside) {
            block += text;
        } else if (text.trimmed() == "```qml") {
            inside = true;
            block.clear();
            first = line + 1;
        }
    }
    QVERIFY(!inside);
}

void ReadmeExamplesTest::examples()
{
    QFETCH(QByteArray, source);
    // An example that opens a dialog (an error box for a folder it cannot list) fails here
    // instead of waiting for someone to close it.
    ModalWatchdog watchdog;
    source.replace(exampleFolder, QUrl::fromLocalFile(m_folder).toEncoded());

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(QML_IMPORT_DIR));
    engine.setOutputWarningsToStandardError(false);
    QStringList warnings;
    connect(&engine, &QQmlEngine::warnings, this, [&warnings](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors) {
            warnings.append(error.toString());
        }
    });

    QQmlComponent component(&engine);
    component.setData(source, QUrl::fromLocalFile(TestSandbox::current()->root() + QStringLiteral("/Example.qml")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *item = qobject_cast<QQuickItem *>(object.get());
    QVERIFY(item);

    QQuickWindow window;
    window.resize(400, 600);
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(400, 600));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The examples that list the folder show its three entries, each in a delegate.
    if (source.contains("DirModel")) {
        const auto shownEntries = [&window] {
            int shown = 0;
            QList<QQuickItem *> items{window.contentItem()};
            while (!items.isEmpty()) {
                const QQuickItem *child = items.takeLast();
                items += child->childItems();
                const QString text = child->property("text").toString();
                for (const char *name : {"folder", "notes.txt", "report.txt"}) {
                    shown += text.startsWith(QLatin1String(name));
                }
            }
            return shown;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownEntries() >= 3, 10000);
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    QVERIFY2(watchdog.closed().isEmpty(), qPrintable(watchdog.closed().value(0).title));
}

SANDBOXED_TEST_MAIN(ReadmeExamplesTest)

#include "readmeexamplestest.moc"
