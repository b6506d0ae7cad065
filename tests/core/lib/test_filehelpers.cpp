// File helpers: path parts, existence, dates, the ordered file search and reading.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/lib/errorseam.h"
#include "core/lib/filehelpers.h"
#include "core/lib/texts.h"
#include "platform/base/filefixture.h"
#include "platform/base/oledate.h"

using namespace vlt;

// Each test runs with a report handler that collects into m_errors, so a test can assert that a
// helper reported an error or stayed silent; the helpers under test only report and never stop the
// run.
class TestFileHelpers : public QObject
{
    Q_OBJECT
private:
    // A single temporary folder for the whole run, so files written by one test remain for the
    // next; the tests therefore use distinct names, except the readTextFile rows, which overwrite
    // one file.
    QTemporaryDir m_dir;
    // Each report as "E|title|message" or "I|title|message"; init clears it before every test.
    QStringList m_errors;

    QString at(const QString &rel) const { return m_dir.filePath(rel); }
    // Writes the bytes through the fixture and fails the running test if the file cannot be
    // written.
    void write(const QString &rel, const QByteArray &bytes) { QVERIFY(fixture::WriteFile(at(rel), bytes)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // readTextFileMissing and readTextFileFolder expect error reports that start with
        // "E|Fehler|", and text 30 supplies that title.
        SetText(30, QStringLiteral("Fehler"));
    }
    void init()
    {
        m_errors.clear();
        // The handler is installed anew before each test, and cleanup removes it again, so a
        // report from one test never lands in another test's list.
        SetReportHandler([this](bool isError, const QString &title, const QString &message) {
            m_errors.append((isError ? QStringLiteral("E|") : QStringLiteral("I|")) + title + QLatin1Char('|') + message);
        });
    }
    void cleanup() { SetReportHandler(nullptr); }

    // Only the last dot splits a name: "Backup 24.12.2026.bak" gives base "Backup 24.12.2026" and
    // extension "bak". The parent keeps its trailing separator, and a path that ends in a
    // separator names the folder itself, so "/opt/vorlanta/Data/" gives base "Data" and parent
    // "/opt/vorlanta/".
    void pathParts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("parent");
        QTest::newRow("file") << "/opt/vorlanta/Data/data.mdb" << "data" << "mdb" << "/opt/vorlanta/Data/";
        QTest::newRow("two dots") << "/b/Backup 24.12.2026.bak" << "Backup 24.12.2026" << "bak" << "/b/";
        QTest::newRow("no extension") << "/b/README" << "README" << "" << "/b/";
        QTest::newRow("folder with slash") << "/opt/vorlanta/Data/" << "Data" << "" << "/opt/vorlanta/";
        QTest::newRow("below the root") << "/data.mdb" << "data" << "mdb" << "/";
        // The root has no base or extension, but it is still its own parent.
        QTest::newRow("the root") << "/" << "" << "" << "/";
        QTest::newRow("bare name") << "data.mdb" << "data" << "mdb" << "";
        // Backslashes count as separators just as slashes do, and the parent keeps them as
        // written.
        QTest::newRow("backslashes") << "\\Data\\data.mdb" << "data" << "mdb" << "\\Data\\";
        // A dot in a folder name never becomes the file's extension.
        QTest::newRow("dot in folder only") << "/a.b/file" << "file" << "" << "/a.b/";
        QTest::newRow("empty") << "" << "" << "" << "";
    }
    void pathParts()
    {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QFETCH(QString, extension);
        QFETCH(QString, parent);
        QCOMPARE(GetBaseName(path), base);
        QCOMPARE(GetExtensionName(path), extension);
        QCOMPARE(GetParentFolder(path), parent);
    }

    // The text is cut at the first NUL, and everything after it, including the trailing spaces, is
    // dropped; a NUL in first place leaves an empty text, and text without a NUL is unchanged.
    void trimAtNull_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("NUL inside") << QString(QStringLiteral("C:/x.bak") + QChar(0) + QStringLiteral("   ")) << "C:/x.bak";
        QTest::newRow("NUL first") << QString(QChar(0)) + QStringLiteral("abc") << "";
        QTest::newRow("no NUL") << "whole" << "whole";
    }
    void trimAtNull()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimAtNull(text), trimmed);
        // TrimFindName must give the same result as TrimAtNull for every row.
        QCOMPARE(TrimFindName(text), trimmed);
    }

    // FileExists is true only for a regular file: a folder, a missing name and an empty path all
    // give false. DeleteFile removes a read-only file and silently skips missing names and
    // folders, as the empty m_errors at the end shows.
    void existenceAndDeletion()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.language")));
        write(QStringLiteral("ro.txt"), "x");
        QVERIFY(FileExists(at(QStringLiteral("ro.txt"))));
        QVERIFY(!FileExists(at(QStringLiteral("folder.language"))));
        QVERIFY(!FileExists(at(QStringLiteral("missing.txt"))));
        QVERIFY(!FileExists(QString()));

        // Only owner-read is left, so the deletion below has to cope with a read-only file.
        QFile::setPermissions(at(QStringLiteral("ro.txt")), QFileDevice::ReadOwner);
        DeleteFile(at(QStringLiteral("ro.txt")));
        QVERIFY(!QFile::exists(at(QStringLiteral("ro.txt"))));
        DeleteFile(at(QStringLiteral("missing.txt")));      // ignored
        DeleteFile(at(QStringLiteral("folder.language")));  // not a file: ignored
        QVERIFY(QFileInfo(at(QStringLiteral("folder.language"))).isDir());
        QVERIFY(m_errors.isEmpty());
    }

    // A nested path is created in a single call, and calling again on an existing folder is
    // harmless. A path below a plain file cannot exist and stays absent.
    void ensureFolder()
    {
        const QString nested = at(QStringLiteral("Backup/2026/12"));
        EnsureFolder(nested);
        QVERIFY(QFileInfo(nested).isDir());
        EnsureFolder(nested);   // already there
        QVERIFY(QFileInfo(nested).isDir());
        write(QStringLiteral("plainfile"), "x");
        EnsureFolder(at(QStringLiteral("plainfile/sub")));   // cannot be made: ignored
        QVERIFY(!QFileInfo(at(QStringLiteral("plainfile/sub"))).exists());
    }

    void fileDate()
    {
        // A missing file gives the date -1.0, and that serial splits into day 29 of the year 1899.
        QCOMPARE(GetFileDate(at(QStringLiteral("missing.bak"))), -1.0);
        const DateParts minusOne = SplitSerial(-1.0);
        QCOMPARE(minusOne.year, 1899);
        QCOMPARE(minusOne.day, 29);

        // The write is bracketed by two Now() calls, and one second of slack (1/86400 of a day) on
        // each side allows for file times that are rounded to the second.
        const double before = Now();
        write(QStringLiteral("fresh.bak"), "End Of QZV");
        const double after = Now();
        const double date = GetFileDate(at(QStringLiteral("fresh.bak")));
        const double second = 1.0 / 86400.0;
        QVERIFY2(date >= before - second && date <= after + second, qPrintable(QString::number(date, 'f', 8)));
        // Adding a tenth of a second must not change the seconds field, which holds when the file
        // date is cut to whole seconds.
        QCOMPARE(SplitSerial(date).second, SplitSerial(date + 0.1 * second).second);   // whole seconds
    }

    // The search matches the extension regardless of case, so Deutsch.LANGUAGE is found. It skips
    // the folder c.language, readme.txt and x.language.bak, and returns bare names sorted without
    // regard to case: a, b, Deutsch, English.
    void findFilesOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char *name : {"b.language", "English.language", "Deutsch.LANGUAGE", "a.language", "readme.txt",
                                 "x.language.bak"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("c.language")));   // a folder, not a file

        // The handle is passed by reference. A call with a pattern opens a search and stores its
        // handle, each call with an empty pattern continues that search, and the loop stops at the
        // first empty name.
        int handle = 0;
        QStringList found;
        for (QString name = FindFiles(handle, dir.filePath(QStringLiteral("*.language"))); !name.isEmpty();
             name = FindFiles(handle, QString()))
            found.append(name);
        QCOMPARE(found, (QStringList{"a.language", "b.language", "Deutsch.LANGUAGE", "English.language"}));
        // The search is closed at its end.
        QCOMPARE(FindFiles(handle, QString()), QString());

        // The "?" wildcard matches exactly one character, and the upper-case pattern still matches
        // lower-case names, so only a.language and b.language qualify.
        QCOMPARE(MatchingFiles(dir.filePath(QStringLiteral("?.LANGUAGE"))), (QStringList{"a.language", "b.language"}));
    }

    // When nothing matches, the search gives an empty name and sets the handle to -1; continuing
    // from -1 also gives empty, as does a pattern in a folder that does not exist.
    void findFilesNothing()
    {
        int handle = 0;
        QCOMPARE(FindFiles(handle, at(QStringLiteral("*.nothing"))), QString());
        QCOMPARE(handle, -1);
        QCOMPARE(FindFiles(handle, QString()), QString());
        QCOMPARE(FindFiles(handle, at(QStringLiteral("nofolder/*.language"))), QString());
    }

    // Two searches at once keep their own places.
    void findFilesTwoSearches()
    {
        QTemporaryDir dir;
        for (const char *name : {"1.a", "2.a", "1.b", "2.b"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Each search holds its own place in its own handle, so interleaving them keeps the
        // sequences apart: a, b, a gives 1.a, 1.b, 2.a.
        int ha = 0;
        int hb = 0;
        QCOMPARE(FindFiles(ha, dir.filePath(QStringLiteral("*.a"))), QStringLiteral("1.a"));
        QCOMPARE(FindFiles(hb, dir.filePath(QStringLiteral("*.b"))), QStringLiteral("1.b"));
        QCOMPARE(FindFiles(ha, QString()), QStringLiteral("2.a"));
        QCOMPARE(FindFiles(hb, QString()), QStringLiteral("2.b"));
        QCOMPARE(FindFiles(ha, QString()), QString());
        QCOMPARE(FindFiles(hb, QString()), QString());
    }

    // Bytes that are not valid UTF-8 are read as ANSI, so 0xFC and 0xDF become ü and ß, while
    // valid UTF-8 is decoded as UTF-8. CR LF survives unchanged, and an empty file gives empty
    // text without any report.
    void readTextFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ANSI with CR LF") << QByteArray("<p>Gr\xFC\xDF" "e</p>\r\n[ClientName]\r\n") << QString::fromUtf8("<p>Grüße</p>\r\n[ClientName]\r\n");
        QTest::newRow("UTF-8") << QByteArray("<p>Gr\xC3\xBC\xC3\x9F" "e</p>") << QString::fromUtf8("<p>Grüße</p>");
        QTest::newRow("empty file") << QByteArray() << "";
    }
    void readTextFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        write(QStringLiteral("Mail_Deutsch.htm"), bytes);
        QCOMPARE(ReadTextFile(at(QStringLiteral("Mail_Deutsch.htm"))), text);
        QVERIFY(m_errors.isEmpty());
    }

    // A missing template is reported and stays missing.
    void readTextFileMissing()
    {
        // A missing file gives empty text and one error titled with text 30 that names the path.
        // Reading creates neither the file nor its missing folder Templates, and a missing file in
        // an existing folder is reported the same way.
        const QString path = at(QStringLiteral("Templates/Mail_English.htm"));
        QCOMPARE(ReadTextFile(path), QString());
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0].startsWith(QStringLiteral("E|Fehler|")), qPrintable(m_errors[0]));
        QVERIFY2(m_errors[0].contains(path), qPrintable(m_errors[0]));
        QVERIFY(!QFile::exists(path));

        const QString beside = at(QStringLiteral("Mail_English.htm"));
        QCOMPARE(ReadTextFile(beside), QString());
        QVERIFY(!QFile::exists(beside));
        QCOMPARE(m_errors.size(), 2);
    }

    void readTextFileFolder()
    {
        // Reading a folder in place of a file also gives empty text and exactly one error report.
        QCOMPARE(ReadTextFile(m_dir.path()), QString());
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors[0].startsWith(QStringLiteral("E|Fehler|")));
    }
};

QTEST_GUILESS_MAIN(TestFileHelpers)
#include "test_filehelpers.moc"
