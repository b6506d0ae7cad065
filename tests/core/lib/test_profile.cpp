// The profile file reader and writer behind the settings file.
#include <QTemporaryDir>
#include <QtTest>

#include "core/lib/profile.h"
#include "platform/base/filefixture.h"

using namespace vlt;

class TestProfile : public QObject
{
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("file");   // "<none>": no file at all
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        const QByteArray ini = "[Database]\r\nAccessDatabase=C:\\Data\\data.mdb\r\n";
        QTest::newRow("missing file") << QByteArray("<none>") << "Database" << "AccessDatabase" << "dflt";
        QTest::newRow("value") << ini << "Database" << "AccessDatabase" << "C:\\Data\\data.mdb";
        QTest::newRow("names in other case") << ini << "DATABASE" << "accessdatabase" << "C:\\Data\\data.mdb";
        QTest::newRow("missing key") << ini << "Database" << "Other" << "dflt";
        QTest::newRow("missing section") << ini << "Other" << "AccessDatabase" << "dflt";
        QTest::newRow("key of another section")
            << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n") << "A" << "y" << "dflt";
        QTest::newRow("empty value is no default")
            << QByteArray("[Database]\r\nAccessDatabase=\r\n") << "Database" << "AccessDatabase" << "";
        QTest::newRow("blanks and quotes")
            << QByteArray("  [ Database ]  \r\n  AccessDatabase =  \"/srv/my data.mdb\"  \r\n")
            << "Database" << "AccessDatabase" << "/srv/my data.mdb";
        QTest::newRow("first of two sections")
            << QByteArray("[D]\nk=first\n[D]\nk=second\n") << "D" << "k" << "first";
        QTest::newRow("value with =") << QByteArray("[D]\nk=a=b\n") << "D" << "k" << "a=b";
        QTest::newRow("ANSI umlaut")
            << QByteArray("[D]\r\nk=/home/J\xfcrgen/data.mdb\r\n") << "D" << "k" << "/home/Jürgen/data.mdb";
        QTest::newRow("UTF-8 line")
            << QByteArray("[D]\r\nk=/home/\xc5\x81ukasz/data.mdb\r\n") << "D" << "k" << "/home/Łukasz/data.mdb";
    }
    void read()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vorlanta.ini"));
        if (file != "<none>")
            QVERIFY(fixture::WriteFile(path, file));
        QCOMPARE(ReadProfileString(path, section, key, QStringLiteral("dflt")), expected);
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");   // "<none>": no file yet
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("creates the file") << QByteArray("<none>") << "Database" << "AccessDatabase"
                                          << "/x/data.mdb" << QByteArray("[Database]\r\nAccessDatabase=/x/data.mdb\r\n");
        QTest::newRow("replaces the key, keeps other lines")
            << QByteArray("; note\r\n[Database]\r\nAccessDatabase=old\r\nOther = \xe4\r\n\r\n[Z]\r\nq=1\r\n")
            << "database" << "ACCESSDATABASE" << "new"
            << QByteArray("; note\r\n[Database]\r\nAccessDatabase=new\r\nOther = \xe4\r\n\r\n[Z]\r\nq=1\r\n");
        QTest::newRow("adds the key after the section's last entry")
            << QByteArray("[Database]\r\nx=1\r\n\r\n[Z]\r\nq=1\r\n") << "Database" << "AccessDatabase" << "v"
            << QByteArray("[Database]\r\nx=1\r\nAccessDatabase=v\r\n\r\n[Z]\r\nq=1\r\n");
        QTest::newRow("adds the section at the end")
            << QByteArray("[Z]\nq=1") << "Database" << "AccessDatabase" << "v"
            << QByteArray("[Z]\nq=1\n[Database]\nAccessDatabase=v\n");
        QTest::newRow("ANSI where it fits") << QByteArray("<none>") << "D" << "k" << "/home/Jürgen"
                                            << QByteArray("[D]\r\nk=/home/J\xfcrgen\r\n");
        QTest::newRow("UTF-8 where ANSI lacks a character")
            << QByteArray("<none>") << "D" << "k" << "/home/Łukasz"
            << QByteArray("[D]\r\nk=/home/\xc5\x81ukasz\r\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vorlanta.ini"));
        if (before != "<none>")
            QVERIFY(fixture::WriteFile(path, before));
        QVERIFY(WriteProfileString(path, section, key, value));
        QCOMPARE(fixture::ReadFile(path), after);
        QCOMPARE(ReadProfileString(path, section, key), value);
    }

    // Names and values that would change the file's structure are refused
    // and leave the file as it was.
    void refuses_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("value with a line break") << "D" << "k" << "a\r\n[X]";
        QTest::newRow("key with =") << "D" << "k=v" << "a";
        QTest::newRow("empty key") << "D" << " " << "a";
        QTest::newRow("section with ]") << "D]x" << "k" << "a";
        QTest::newRow("section with line break") << "D\nE" << "k" << "a";
    }
    void refuses()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vorlanta.ini"));
        const QByteArray before("[D]\r\nk=1\r\n");
        QVERIFY(fixture::WriteFile(path, before));
        QVERIFY(!WriteProfileString(path, section, key, value));
        QCOMPARE(fixture::ReadFile(path), before);
    }

    void unwritable_folder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing/vorlanta.ini"));
        QVERIFY(!WriteProfileString(path, QStringLiteral("D"), QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(ReadProfileString(path, QStringLiteral("D"), QStringLiteral("k"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "test_profile.moc"
