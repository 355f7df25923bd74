// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// Importing org.corvanta in a QML host that links only Qt, with QT_FATAL_WARNINGS=1 as QML
// test runners use it. The engine loads the plugin, and with it KDE Frameworks, on its loader
// thread; KI18n's start-up routine then creates translators for the application object from
// that thread, and Qt warns once per translator. A host that loads KI18n on its own thread
// first, as README.md says, imports without any warning.

#include "testsandbox.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLibrary>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
void printMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const bool fromMainThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    // One line per message: the parent reads them back.
    QString line = message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stdout, "message %d %s %s\n", int(type), fromMainThread ? "main" : "other", qPrintable(line));
    std::fflush(stdout);
    if (type == QtFatalMsg) {
        std::abort();
    }
}

// The child: imports the module, lists a folder of one file, exits 0 when the row came.
// Filtered, the model has a pattern it cannot read beside one that shows the file.
int importModule(int &argc, char **argv, bool preload, bool filtered, const QString &folder)
{
    QGuiApplication application(argc, argv);
    if (preload) {
        // What README.md tells a host to do before its first import.
        QLibrary i18n(QStringLiteral(KI18N_LIBRARY), KF_MAJOR_VERSION);
        if (!i18n.load()) {
            std::fprintf(stdout, "cannot load %s\n", KI18N_LIBRARY);
            return 2;
        }
    } else {
        qInstallMessageHandler(printMessage);
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(QML_IMPORT_DIR));
    QQmlComponent component(&engine);
    component.setData("import org.corvanta 1.0\nDirModel {}\n", QUrl());
    const std::unique_ptr<QObject> model(component.create());
    auto *items = qobject_cast<QAbstractItemModel *>(model.get());
    if (!items) {
        std::fprintf(stdout, "cannot create: %s\n", qPrintable(component.errorString()));
        return 3;
    }
    if (filtered) {
        model->setProperty("nameFilters", QStringList{QStringLiteral("report[2024.txt"), QStringLiteral("*.txt")});
    }
    model->setProperty("url", QUrl::fromLocalFile(folder));
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (items->rowCount() == 1) {
            loop.quit();
        }
    });
    poll.start(10);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return items->rowCount() == 1 ? 0 : 4;
}
}

class ImportWarningsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void preloadedHostImportsWithoutWarnings_data();
    void preloadedHostImportsWithoutWarnings();
    void plainHostWarnsOnlyFromTranslators();

private:
    QProcess *runChild(const QString &mode, bool fatalWarnings);

    QString m_folder;
};

void ImportWarningsTest::initTestCase()
{
    m_folder = TestSandbox::current()->filesDir() + QStringLiteral("/import");
    QVERIFY(QDir().mkpath(m_folder));
    QFile file(m_folder + QStringLiteral("/entry.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("listed\n");
}

QProcess *ImportWarningsTest::runChild(const QString &mode, bool fatalWarnings)
{
    auto *child = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (fatalWarnings) {
        environment.insert(QStringLiteral("QT_FATAL_WARNINGS"), QStringLiteral("1"));
    } else {
        environment.remove(QStringLiteral("QT_FATAL_WARNINGS"));
    }
    child->setProcessEnvironment(environment);
    child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import"), mode, m_folder});
    child->waitForFinished(30000);
    return child;
}

void ImportWarningsTest::preloadedHostImportsWithoutWarnings_data()
{
    QTest::addColumn<QString>("mode");

    QTest::newRow("a plain model") << QStringLiteral("preload");
    // A pattern that cannot be read is read once and matches nothing, without a word.
    QTest::newRow("an unreadable name filter") << QStringLiteral("preload-filtered");
}

void ImportWarningsTest::preloadedHostImportsWithoutWarnings()
{
    QFETCH(QString, mode);
    QProcess *child = runChild(mode, true);
    const QByteArray output = child->readAllStandardOutput() + child->readAllStandardError();
    QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0, output.constData());
}

void ImportWarningsTest::plainHostWarnsOnlyFromTranslators()
{
    QProcess *child = runChild(QStringLiteral("plain"), false);
    const QByteArray output = child->readAllStandardOutput();
    QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0, output.constData());

    int translatorWarnings = 0;
    const QList<QByteArray> lines = output.split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("message ")) {
            continue;
        }
        // Nothing else may warn: not the plugin, not the listing.
        const bool known = line.contains(" other QObject: Cannot create children for a parent that is in a different thread.");
        QVERIFY2(known, line.constData());
        ++translatorWarnings;
    }
    qInfo("%d warnings from KI18n's translators, created on the QML loader thread", translatorWarnings);
}

int main(int argc, char **argv)
{
    TestSandbox sandbox;
    if (argc == 4 && std::strcmp(argv[1], "--import") == 0) {
        const bool filtered = std::strcmp(argv[2], "preload-filtered") == 0;
        return importModule(argc, argv, filtered || std::strcmp(argv[2], "preload") == 0, filtered, QString::fromLocal8Bit(argv[3]));
    }
    QGuiApplication app(argc, argv);
    ImportWarningsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "importwarningstest.moc"
