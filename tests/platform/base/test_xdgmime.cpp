// The desktop's default application, through a stand-in xdg-mime on PATH.
#include "platform/base/xdgmime.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vlt;

namespace {

// Whether the process runs (one that ended but is not yet collected does not).
bool Runs(const QByteArray &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

} // namespace

class TestXdgMime : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_path;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = qgetenv("PATH");
    }
    void cleanup() { qputenv("PATH", m_path); }

    void answers_data()
    {
        QTest::addColumn<QString>("script");   // the stand-in's body; empty: none on PATH
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("application");
        QTest::newRow("an application") << R"(test "$3" = inode/directory && echo " files.desktop ")" << true
                                        << "files.desktop";
        QTest::newRow("none set up") << "true" << true << "";
        QTest::newRow("a failure") << "echo half.desktop; exit 3" << true << "";
        // Ended on time with what it runs (here a command that would run
        // on for a minute), whose number it writes down.
        QTest::newRow("too slow") << R"(/bin/sleep 60 & echo $! > "$0.child"; wait; echo late.desktop)" << true << "";
        QTest::newRow("not installed") << "" << false << "";
    }
    void answers()
    {
        QFETCH(QString, script);
        QFETCH(bool, installed);
        QFETCH(QString, application);
        const QString bin = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        QVERIFY(QDir().mkpath(bin));
        if (!script.isEmpty()) {
            QFile file(bin + QStringLiteral("/xdg-mime"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + script.toUtf8() + "\n");
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        // Only the stand-in's folder: the machine's own xdg-mime is not found.
        qputenv("PATH", bin.toLocal8Bit());
        const auto found = XdgDefaultApplication(QStringLiteral("inode/directory"), 1000);
        QCOMPARE(found.has_value(), installed);
        QCOMPARE(found.value_or(QString()), application);
        QFile child(bin + QStringLiteral("/xdg-mime.child"));
        if (child.open(QIODevice::ReadOnly)) {
            const QByteArray pid = child.readAll().trimmed();
            QVERIFY(!pid.isEmpty());
            QTRY_VERIFY2(!Runs(pid), "the stand-in's command runs on");
        }
    }
};

QTEST_MAIN(TestXdgMime)
#include "test_xdgmime.moc"
