// Paths below the program folder, matched without regard to letter case.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/base/progpath.h"

using namespace vlt;

// Builds a throwaway folder tree and sets it as the program folder, so ProgramPath resolves
// against known files; cleanupTestCase lifts the override again.
class TestProgPath : public QObject
{
    Q_OBJECT
private:
    // QTemporaryDir removes the tree when the test object is destroyed.
    QTemporaryDir m_dir;
    QString root() const { return m_dir.path(); }

    void touch(const QString &rel)
    {
        QFile f(root() + QLatin1Char('/') + rel);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir d(root());
        QVERIFY(d.mkpath(QStringLiteral("language/Deutsch")));
        QVERIFY(d.mkpath(QStringLiteral("Data")));
        QVERIFY(d.mkpath(QStringLiteral("Templates")));
        // Two folders that differ only in letter case, for the rows where an exact match must win.
        QVERIFY(d.mkpath(QStringLiteral("templates")));
        touch(QStringLiteral("language/Deutsch.language"));
        touch(QStringLiteral("Data/data.mdb"));
        SetProgramFolder(root());
    }
    void cleanupTestCase() { SetProgramFolder(QString()); }

    // Written paths may use either slash and any case. Each part is matched to its name on disk, a
    // missing part keeps its written spelling, and '.' and '..' parts are dropped so the result
    // stays below the folder.
    void resolve_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("onDisk");
        QTest::newRow("language folder") << "\\language\\" << "language/";
        QTest::newRow("picture folder, other case") << "\\Language\\Deutsch\\" << "language/Deutsch/";
        QTest::newRow("file, all upper case") << "\\LANGUAGE\\DEUTSCH.LANGUAGE" << "language/Deutsch.language";
        QTest::newRow("database") << "\\data\\DATA.MDB" << "Data/data.mdb";
        QTest::newRow("missing file keeps its name") << "\\Data\\Language.ini" << "Data/Language.ini";
        QTest::newRow("missing folder") << "\\Backup\\x.bak" << "Backup/x.bak";
        QTest::newRow("exact match wins") << "\\templates\\" << "templates/";
        QTest::newRow("exact match wins, other") << "\\Templates\\" << "Templates/";
        QTest::newRow("forward slashes") << "/language/deutsch.language" << "language/Deutsch.language";
        QTest::newRow("doubled separators") << "\\\\Data\\\\data.mdb" << "Data/data.mdb";
        QTest::newRow("no escape upwards") << "\\..\\..\\etc\\passwd" << "etc/passwd";
        QTest::newRow("dot parts dropped") << "\\.\\Data\\.\\data.mdb" << "Data/data.mdb";
    }
    void resolve()
    {
        QFETCH(QString, written);
        QFETCH(QString, onDisk);
        QCOMPARE(ProgramPath(written), root() + QLatin1Char('/') + onDisk);
    }

    void emptyIsTheFolder()
    {
        // An empty path gives the folder itself; a lone separator gives the folder with a trailing
        // slash.
        QCOMPARE(ProgramPath(QString()), root());
        QCOMPARE(ProgramPath(QStringLiteral("\\")), root() + QLatin1Char('/'));
    }

    void overrideCanBeLifted()
    {
        // Clearing the override falls back to the application's own folder.
        SetProgramFolder(QString());
        QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath());
        SetProgramFolder(root());
        QCOMPARE(ProgramFolder(), root());
    }
};

QTEST_GUILESS_MAIN(TestProgPath)
#include "test_progpath.moc"
