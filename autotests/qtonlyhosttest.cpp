// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

// DirModel in a widget host that links nothing but Qt, like a generic QML runner: the plugin
// brings KIO in, and the QML engine loads it on its loader thread. Jobs started from the
// application's thread must still work, one after another; a crash fails the test.

#include "testsandbox.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

class QtOnlyHostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trashJobsOneAfterAnother();
};

void QtOnlyHostTest::trashJobsOneAfterAnother()
{
    TestSandbox *sandbox = TestSandbox::current();
    const QString dir = sandbox->filesDir() + QStringLiteral("/qt only");
    QVERIFY(QDir().mkpath(dir));
    const QStringList names{QStringLiteral("one.txt"), QStringLiteral("two.txt"), QStringLiteral("three.txt"), QStringLiteral("four.txt")};
    for (const QString &name : names) {
        QFile file(dir + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8() + '\n');
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(QML_IMPORT_DIR));
    QQmlComponent component(&engine);
    component.setData("import org.corvanta 1.0\nDirModel {}\n", QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto *model = qobject_cast<QAbstractItemModel *>(object.get());
    QVERIFY(model);
    QVERIFY(object->setProperty("url", QUrl::fromLocalFile(dir)));
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), names.size(), 10000);

    for (const QString &name : names) {
        bool started = false;
        QVariantMap argument{{QStringLiteral("url"), QUrl::fromLocalFile(dir + QLatin1Char('/') + name)}};
        QVERIFY(QMetaObject::invokeMethod(object.get(),
                                          "trigger",
                                          Q_RETURN_ARG(bool, started),
                                          Q_ARG(int, 0),
                                          Q_ARG(QString, QStringLiteral("_corvanta_trash")),
                                          Q_ARG(QVariant, argument)));
        QVERIFY(started);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sandbox->trashFilesDir() + QLatin1Char('/') + name), 10000);
        QVERIFY(!QFile::exists(dir + QLatin1Char('/') + name));
        // The job reports its end to the tracker after the move: give it time to do so.
        QTest::qWait(500);
    }
}

int main(int argc, char **argv)
{
    TestSandbox sandbox;
    QApplication app(argc, argv);
    QtOnlyHostTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qtonlyhosttest.moc"
