// The settings file and the settings row.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/lib/globals.h"
#include "core/lib/settings.h"

using namespace vlt;

class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString IniPath() const { return m_dir.filePath(QStringLiteral("Data/vorlanta.ini")); }
    void WriteIni(const QByteArray &data)
    {
        QFile f(IniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Data")));
        G().SettingsFilePath = IniPath();
    }
    void init() { QFile::remove(IniPath()); }

    void iniValue_data()
    {
        QTest::addColumn<QByteArray>("file");   // "<none>": no settings file
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing file") << QByteArray("<none>") << "/dflt/data.mdb";
        QTest::newRow("missing key") << QByteArray("[Database]\r\nOther=x\r\n") << "/dflt/data.mdb";
        QTest::newRow("empty value") << QByteArray("[Database]\r\nAccessDatabase=\r\n") << "/dflt/data.mdb";
        QTest::newRow("value") << QByteArray("[Database]\r\nAccessDatabase=/srv/data.mdb\r\n") << "/srv/data.mdb";
        QTest::newRow("300 characters give the first 254")
            << QByteArray("[Database]\r\nAccessDatabase=/" + QByteArray(299, 'a') + "\r\n")
            << QString(QLatin1Char('/') + QString(253, QLatin1Char('a')));
    }
    void iniValue()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        if (file != "<none>")
            WriteIni(file);
        QCOMPARE(GetIniValue(QStringLiteral("Database"), QStringLiteral("AccessDatabase"),
                             QStringLiteral("/dflt/data.mdb")),
                 expected);
    }

    void writtenBack()
    {
        WriteIni("; Vorlanta\r\n[Database]\r\nAccessDatabase=/old.mdb\r\n");
        SetIniValue(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), QStringLiteral("/new/data.mdb"));
        QCOMPARE(ReadIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase")),
                 QStringLiteral("/new/data.mdb"));
        QFile f(IniPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("; Vorlanta\r\n[Database]\r\nAccessDatabase=/new/data.mdb\r\n"));
    }

    void writeCreatesTheFile()
    {
        QVERIFY(WriteIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), QStringLiteral("/a.mdb")) != 0);
        QCOMPARE(ReadIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase")), QStringLiteral("/a.mdb"));
    }

    // A folder that isn't there: the write fails, nothing is thrown, and the
    // reader still gives its default.
    void unwritable()
    {
        G().SettingsFilePath = m_dir.filePath(QStringLiteral("missing/vorlanta.ini"));
        QCOMPARE(WriteIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), QStringLiteral("/a.mdb")), 0);
        SetIniValue(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), QStringLiteral("/a.mdb"));
        QCOMPARE(GetIniValue(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), QStringLiteral("d")),
                 QStringLiteral("d"));
        G().SettingsFilePath = IniPath();
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
