// The backup file as it is written: field items by type and value, the whole
// file of a fixture database byte for byte, its mode, and failures that leave
// no file (and an earlier file untouched) under the chosen name.

#include "output/backupfixture.h"
#include "platform/base/filefixture.h"

#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "output/backup/backupfile.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/adotypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vlt;

// Tests the backup writer at two levels: the single pieces it builds (field items, type prefixes,
// key and value of a line, the date in a file name) and whole backups written from a fixture
// database. Whole-file tests compare the bytes with a golden file, check the encoding and mode,
// and check that an old file of the same name is replaced entirely. Failure tests check both the
// layered message and that nothing is left under the chosen name. Q_DECLARE_METATYPE lets Variant
// serve as a QTest data column. initTestCase pins language, locale and build version, and every
// expected text depends on that.
Q_DECLARE_METATYPE(vlt::Variant)

namespace {

using backupfixture::ModeOf;

// The fixture database "a.mdb" in dir, with sql run on it first.
std::shared_ptr<db::Connection> FixtureIn(const QTemporaryDir &dir, const QByteArray &sql = {})
{
    const QString path = dir.filePath("a.mdb");
    // Returns nullptr when the fixture can't be made or the extra SQL fails, so each caller's
    // QVERIFY(conn) stops the test. An empty sql skips RunSql entirely.
    if (!backupfixture::MakeFixtureDatabase(path) || (!sql.isEmpty() && !fixture::RunSql(path, sql)))
        return nullptr;
    return db::Connection::Open(path);
}

} // namespace

class BackupFileTest : public QObject
{
    Q_OBJECT

private slots:
    // The German language lines feed GetText, so the expected messages below are German. The
    // pinned de_DE locale and the build version "1.2.40" appear in the header line of every
    // written file and so in the golden bytes.
    void initTestCase()
    {
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        VLocale::Pin(QStringLiteral("de_DE"));
        SetBackupVersion(QStringLiteral("1.2.40"));
    }

    void cleanupTestCase()
    {
        // Undoes initTestCase with empty values, so later test objects in the same process see no
        // pinned locale or version.
        SetBackupVersion(QString());
        VLocale::Pin(QString());
    }

    void fieldItems_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Variant>("value");
        QTest::addColumn<QString>("item");
        // 2026-12-24 18:30:00 as a serial date; the "date with time" row uses it directly and the
        // "time only" row keeps only its time part.
        const double christmasEve = MakeSerial(2026, 12, 24, 18, 30, 0);
        // A Null value still writes prefix, key and "=", leaving the value empty. A Null date
        // takes "var", the same prefix as a date value.
        QTest::newRow("Null in a text column") << int(db::adVarWChar) << Variant::null() << "str.C=";
        QTest::newRow("Null in a number column") << int(db::adInteger) << Variant::null() << "lng.C=";
        QTest::newRow("Null in a date column") << int(db::adDate) << Variant::null() << "var.C=";
        // Each double quote inside text becomes @@34@@, so the quoted item line keeps only its own
        // enclosing quotes.
        QTest::newRow("embedded quotes") << int(db::adVarWChar) << Variant("Club \"Nord\"")
                                         << "str.C=Club @@34@@Nord@@34@@";
        // Line breaks, both CRLF and bare LF, pass into the item unchanged, as do blanks and
        // further equals signs in the next row.
        QTest::newRow("multi-line memo") << int(db::adLongVarWChar) << Variant("Zeile 1\r\nZeile 2\n3")
                                         << "str.C=Zeile 1\r\nZeile 2\n3";
        QTest::newRow("equals sign and blanks") << int(db::adVarWChar) << Variant(" a=b , c ")
                                                << "str.C= a=b , c ";
        QTest::newRow("escape text already there") << int(db::adVarWChar) << Variant("x@@34@@y")
                                                   << "str.C=x@@34@@y";
        QTest::newRow("whole number") << int(db::adInteger) << Variant(-12) << "lng.C=-12";
        QTest::newRow("single with fraction") << int(db::adSingle) << Variant(2.5) << "sng.C=2.5";
        QTest::newRow("double with fraction") << int(db::adDouble) << Variant(-0.125) << "var.C=-0.125";
        QTest::newRow("byte") << int(db::adUnsignedTinyInt) << Variant(255) << "byt.C=255";
        QTest::newRow("flag true") << int(db::adBoolean) << Variant(true) << "bln.C=1";
        QTest::newRow("flag false") << int(db::adBoolean) << Variant(false) << "bln.C=0";
        // A flag given as a number or as its word is normalised: -1 gives "1" and "False" gives
        // "0". Text that is neither stays verbatim in the next row.
        QTest::newRow("flag as a number") << int(db::adBoolean) << Variant(-1) << "bln.C=1";
        QTest::newRow("flag as its word") << int(db::adBoolean) << Variant("False") << "bln.C=0";
        // Left as it stands for the test of the values to find, never a silent "0".
        QTest::newRow("flag that is no flag") << int(db::adBoolean) << Variant("ja") << "bln.C=ja";
        QTest::newRow("flag in a number column") << int(db::adInteger) << Variant(1) << "lng.C=1";
        // A date at midnight writes only the date, a date with time writes both, and a time-only
        // value writes only "hh:mm:ss".
        QTest::newRow("midnight") << int(db::adDate) << Variant::fromDate(MakeSerial(2026, 12, 24))
                                  << "var.C=2026-12-24";
        QTest::newRow("date with time") << int(db::adDate) << Variant::fromDate(christmasEve)
                                        << "var.C=2026-12-24 18:30:00";
        QTest::newRow("time only") << int(db::adDate) << Variant::fromDate(TimeOnly(christmasEve))
                                   << "var.C=18:30:00";
    }

    void fieldItems()
    {
        QFETCH(int, type);
        QFETCH(Variant, value);
        QFETCH(QString, item);
        QCOMPARE(FieldItem(QStringLiteral("C"), type, value), item);
    }

    void prefixes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("integer") << int(db::adInteger) << "lng";
        QTest::newRow("single") << int(db::adSingle) << "sng";
        QTest::newRow("boolean") << int(db::adBoolean) << "bln";
        QTest::newRow("byte") << int(db::adUnsignedTinyInt) << "byt";
        QTest::newRow("text") << int(db::adVarWChar) << "str";
        QTest::newRow("memo") << int(db::adLongVarWChar) << "str";
        // Types without a prefix of their own, such as 16-bit integers and currency, fall back to
        // "var", like dates. Memo shares "str" with text.
        QTest::newRow("16-bit integer") << int(db::adSmallInt) << "var";
        QTest::newRow("currency") << int(db::adCurrency) << "var";
        QTest::newRow("date") << int(db::adDate) << "var";
    }

    void prefixes()
    {
        QFETCH(int, type);
        QFETCH(QString, prefix);
        QCOMPARE(FieldTypePrefix(type), prefix);
    }

    void linesSplitAtTheFirstEquals_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("field") << "lng.GroupID=12" << "lng.GroupID" << "12";
        QTest::newRow("value with equals") << "str.Note=a=b" << "str.Note" << "a=b";
        QTest::newRow("empty value") << "str.Note=" << "str.Note" << "";
        // The split happens at the first "=", so "a=b" stays whole as the value. A line with no
        // "=" at all, like the end marker, returns itself as both key and value.
        QTest::newRow("no equals") << "End Of QZV" << "End Of QZV" << "End Of QZV";
    }

    void linesSplitAtTheFirstEquals()
    {
        QFETCH(QString, item);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(KeyOfLine(item), key);
        QCOMPARE(ValueOfLine(item), value);
    }

    void fileNameDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("German") << "de_DE" << "24.12.2026";
        QTest::newRow("American") << "en_US" << "12-24-2026";
        QTest::newRow("British") << "en_GB" << "24-12-2026";
    }

    void fileNameDate()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        VLocale::Pin(locale);
        const QString date = FileNameDate(MakeSerial(2026, 12, 24));
        // The German pin is restored before QCOMPARE, because a failing compare returns from the
        // test and would otherwise leave another locale pinned. German writes dots, while American
        // puts the month first and British the day first, both with dashes.
        VLocale::Pin(QStringLiteral("de_DE"));
        QCOMPARE(date, text);
    }

    // The whole file of the fixture, byte for byte. A change of the schema
    // changes it too: the bytes written are left in the artifacts folder to
    // be looked at and taken as the new golden file.
    void goldenBytes()
    {
        QTemporaryDir dir;
        const auto conn = FixtureIn(dir);
        QVERIFY(conn);
        const QString path = dir.filePath("Datensicherung.bak");
        QString error;
        int pendingCalls = 0;
        // The callback runs once before each table, so 16 counts the fixture's tables. On failure,
        // QVERIFY2 prints the message WriteBackupFile put into error.
        QVERIFY2(WriteBackupFile(*conn, path, &error, [&] { ++pendingCalls; }), qPrintable(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(pendingCalls, 16);   // before each table

        const QByteArray actual = fixture::ReadFile(path);
        const QByteArray golden = fixture::ReadFile(QStringLiteral(VLT_SOURCE_DIR "/tests/output/backup/golden.bak"));
        // The actual bytes are written out only on a mismatch, before QCOMPARE ends the test.
        if (actual != golden)
            fixture::WriteFile(QStringLiteral(VLT_ARTIFACTS_DIR "/golden.actual.bak"), actual);
        QCOMPARE(actual, golden);
        // Only a.mdb and the backup may be in the folder; a temporary file left beside them would
        // make the count three.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);   // no temporary left
    }

    // UTF-8 with its mark: an umlaut, the euro sign and a letter Windows-1252 lacks.
    void utf8()
    {
        QTemporaryDir dir;
        const auto conn = FixtureIn(dir);
        QVERIFY(conn);
        // The line must appear as raw UTF-8, enclosed in quotes and ended by CRLF, after the byte
        // order mark at the very start.
        conn->Execute(QStringLiteral("UPDATE tbl_Prefs SET PrefText='Grün 5 € Łódź' WHERE PrefID=1"));
        const QString path = dir.filePath("b.bak");
        QString error;
        QVERIFY2(WriteBackupFile(*conn, path, &error), qPrintable(error));
        const QByteArray bytes = fixture::ReadFile(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains(QString::fromUtf8("\"str.PrefText=Grün 5 € Łódź\"\r\n").toUtf8()));
    }

    // The backup file is made as any new file of its folder, so a colleague
    // of the folder's group reads it and restores it as the database beside
    // it; an older backup of the same name doesn't keep it the owner's alone.
    void modeOfTheFile_data() { backupfixture::NewFileModeRows(); }

    void modeOfTheFile()
    {
        QTemporaryDir dir;
        const auto conn = FixtureIn(dir);
        QVERIFY(conn);
        // CheckNewFileMode only sees the returned bool, so the lambda logs the writer's message to
        // explain a failed row.
        backupfixture::CheckNewFileMode([&](const QString &path) {
            QString error;
            const bool written = WriteBackupFile(*conn, path, &error);
            if (!written)
                qWarning("%s", qPrintable(error));
            return written;
        });
    }

    // An existing file is replaced whole.
    void replacesAnExistingFile()
    {
        QTemporaryDir dir;
        const auto conn = FixtureIn(dir);
        QVERIFY(conn);
        const QString path = dir.filePath("old.bak");
        // The old file is much larger than the backup and is made readable to group and others.
        // Afterwards the file must start and end as a fresh backup, and no run of eleven x's may
        // remain, so no tail of the old bytes survives behind the shorter new content.
        QVERIFY(fixture::WriteFile(path, QByteArray(200000, 'x')));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QString error;
        QVERIFY2(WriteBackupFile(*conn, path, &error), qPrintable(error));
        const QByteArray bytes = fixture::ReadFile(path);
        // The header: byte order mark, the build line with the pinned version, then the first
        // table, tbl_Settings.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"------------- vorlanta - Build 1.2.40\"\r\n\"Table=tbl_Settings\"\r\n"));
        // The file ends with the end marker and a line of 61 dashes, each quoted and followed by
        // CRLF.
        QVERIFY(bytes.endsWith("\"End Of QZV\"\r\n\"" + QByteArray(61, '-') + "\"\r\n"));
        QVERIFY(!bytes.contains('x' + QByteArray(10, 'x')));
    }

    // A table that can't be read fails the backup: reported, no file under the
    // name, an earlier file there untouched.
    void failedTableIsReported_data()
    {
        QTest::addColumn<bool>("earlierFile");
        QTest::newRow("new name") << false;
        QTest::newRow("earlier file kept") << true;
    }

    void failedTableIsReported()
    {
        QFETCH(bool, earlierFile);
        QTemporaryDir dir;
        // With the view and then the table dropped, tbl_Prefs can no longer be read when the
        // backup reaches it.
        const auto conn = FixtureIn(dir, "DROP VIEW qry_ClientsPrefs; DROP TABLE tbl_Prefs;");
        QVERIFY(conn);
        const QString path = dir.filePath("b.bak");
        if (earlierFile)
            QVERIFY(fixture::WriteFile(path, "earlier backup"));
        QString error;
        QVERIFY(!WriteBackupFile(*conn, path, &error));
        // The database's words only on the last line.
        const QStringList paragraphs = error.split(QStringLiteral("\n\n"));
        QCOMPARE(paragraphs.first(), QStringLiteral("Die Tabelle tbl_Prefs konnte nicht gesichert werden."));
        QVERIFY2(paragraphs.contains(GetText(914)), qPrintable(error));
        QVERIFY2(paragraphs.last().startsWith(QLatin1String("Technische Angabe: ")) && paragraphs.last().contains("tbl_Prefs"),
                 qPrintable(error));
        // Hidden is included so that a hidden temporary file left by the writer is counted too;
        // the fixture database itself is dropped from the list.
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral("a.mdb"));
        if (earlierFile) {
            QCOMPARE(files, QStringList{"b.bak"});
            QCOMPARE(fixture::ReadFile(path), QByteArray("earlier backup"));
        } else {
            QVERIFY2(files.isEmpty(), qPrintable(files.join(',')));
        }
    }

    // A backup while another workstation holds the database locked: said in
    // the user's words, the database's own only on the last line.
    void lockedDatabaseInTheUsersWords()
    {
        QTemporaryDir dir;
        QVERIFY(FixtureIn(dir));
        const auto conn = db::Connection::Open(dir.filePath("a.mdb"), 100);
        const auto other = db::Connection::Open(dir.filePath("a.mdb"));
        // The second connection holds an exclusive transaction, so reads through conn meet a
        // locked database.
        other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        const int bound = db::ActionDeadline::Bound();
        // The deadline bound is saved and shortened to 300 for this one write. The ActionDeadline
        // object lives only inside the lambda, so its scope covers just WriteBackupFile.
        db::ActionDeadline::SetBound(300);
        QString error;
        const bool written = [&] {
            const db::ActionDeadline action;
            return WriteBackupFile(*conn, dir.filePath("b.bak"), &error);
        }();
        // The bound and the lock are restored before any check, so a failing QVERIFY leaves
        // neither behind for later tests.
        db::ActionDeadline::SetBound(bound);
        other->Execute(QStringLiteral("ROLLBACK"));
        QVERIFY(!written);
        const QStringList paragraphs = error.split(QStringLiteral("\n\n"));
        // tbl_Settings is the first table written, so the lock already fails there. The raw
        // "database is locked" text must appear exactly once, wrapped by text 1166 as the last
        // paragraph.
        QCOMPARE(paragraphs.first(), QStringLiteral("Die Tabelle tbl_Settings konnte nicht gesichert werden."));
        QVERIFY2(error.contains(GetText(1430)), qPrintable(error));
        QVERIFY2(paragraphs.contains(GetText(914)), qPrintable(error));
        QCOMPARE(paragraphs.last(), GetText(1166, QStringLiteral("database is locked")));
        QCOMPARE(error.count(QStringLiteral("database is locked")), 1);
        QVERIFY(!QFile::exists(dir.filePath("b.bak")));
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        const auto conn = FixtureIn(dir);
        QVERIFY(conn);
        // The subfolder doesn't exist. The message must name the full path and, through text 1469,
        // the missing folder.
        const QString path = dir.filePath("missing/b.bak");
        QString error;
        QVERIFY(!WriteBackupFile(*conn, path, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY2(error.contains(GetText(1469, dir.filePath("missing"))), qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }

    // A backup into a full disk, or into a folder on a disk mounted
    // read-only, leaves nothing there and says so in the user's words, the
    // system's own on the last line. Each runs this test again in a mount
    // namespace of its own (an unprivileged user namespace) over a small
    // memory file system, filled up or mounted read-only: the real writes
    // meet the real errors.
    void fullOrReadOnlyDisk_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("full") << "full";
        QTest::newRow("read-only") << "read-only";
    }

    void fullOrReadOnlyDisk()
    {
        QFETCH(QString, state);
        const QString disk = QString::fromLocal8Bit(qgetenv("VLT_TEST_SMALL_DISK"));
        // Without VLT_TEST_SMALL_DISK this is the outer run. It starts this binary again under
        // unshare for just this function and row, then judges the child's output. With the
        // variable set, the test runs inside the namespace.
        if (disk.isEmpty()) {
            const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
            if (unshare.isEmpty())
                QSKIP("unshare is not installed");
            QTemporaryDir mountPoint;
            QVERIFY(mountPoint.isValid());
            // $1 is the mount point, $2 the state and $3 this binary; the extra "sh" fills $0.
            // Exit 77 marks a mount that failed, which leads to a skip rather than a failure.
            const QString script = QStringLiteral(
                "mount -t tmpfs -o size=256k vlt-small \"$1\" || exit 77\n"
                "if [ \"$2\" = read-only ]; then mount -o remount,ro \"$1\" || exit 77; fi\n"
                "VLT_TEST_SMALL_DISK=\"$1\" exec \"$3\" \"fullOrReadOnlyDisk:$2\"\n");
            QProcess child;
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(unshare, {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                                  QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                                  mountPoint.path(), state, QCoreApplication::applicationFilePath()});
            QVERIFY(child.waitForFinished(120000));
            const QByteArray output = child.readAll();
            // Output that starts with "unshare:" means unshare itself refused, such as when user
            // namespaces are disabled, so the test is skipped as well.
            if (child.exitCode() == 77 || output.startsWith("unshare:"))
                QSKIP(qPrintable(QStringLiteral("no mount namespace for a small disk here: ") + QString::fromLocal8Bit(output)));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            // A zero exit alone isn't enough; the child's output must report PASS for exactly this
            // row.
            QVERIFY2(output.contains("PASS   : BackupFileTest::fullOrReadOnlyDisk(" + state.toUtf8() + ")"),
                     output.constData());
            return;
        }
        // Inside the namespace, the small disk mounted at disk.
        QTemporaryDir dir;
        // The database stays in an ordinary temporary folder; only the backup goes to the 256 KiB
        // disk.
        const auto conn = FixtureIn(dir);
        QVERIFY(conn);
        const QString path = disk + QStringLiteral("/b.bak");
        const QString filler = disk + QStringLiteral("/filler");
        if (state == QLatin1String("full")) {
            // Blocks of 4096 bytes are written until write fails. errno is saved before close can
            // change it, and it must be ENOSPC, which proves the disk is really full.
            const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            const QByteArray block(4096, 'f');
            while (::write(fd, block.constData(), size_t(block.size())) > 0) {
            }
            const int error = errno;
            ::close(fd);
            QCOMPARE(error, ENOSPC);
        }
        QString error;
        QVERIFY(!WriteBackupFile(*conn, path, &error));
        const QStringList paragraphs = error.split(QStringLiteral("\n\n"));
        // value() returns an empty string for a missing paragraph, so a short message fails the
        // compare instead of reading out of range. Texts 1467 and 1468 name the disk for the full
        // and the read-only case.
        QCOMPARE(paragraphs.value(0), GetText(912, path));
        QCOMPARE(paragraphs.value(1), GetText(state == QLatin1String("full") ? 1467 : 1468, disk));
        QCOMPARE(paragraphs.value(2), GetText(914));
        QCOMPARE(paragraphs.value(3),
                 GetText(1166, QString::fromLocal8Bit(std::strerror(state == QLatin1String("full") ? ENOSPC : EROFS))));
        // Apart from the filler, nothing may remain on the disk, not even a hidden temporary file.
        QStringList left = QDir(disk).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("filler"));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
        if (state != QLatin1String("full"))
            return;
        // Room again: the backup is made and reads back whole.
        QVERIFY(QFile::remove(filler));
        QVERIFY2(WriteBackupFile(*conn, path, &error), qPrintable(error));
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{"b.bak"});
        QCOMPARE(fixture::ReadFile(path), fixture::ReadFile(QStringLiteral(VLT_SOURCE_DIR "/tests/output/backup/golden.bak")));
    }
};

// Runs the tests under a QCoreApplication, whose applicationFilePath gives the outer run of
// fullOrReadOnlyDisk the binary to start again.
QTEST_GUILESS_MAIN(BackupFileTest)
#include "test_backupfile.moc"
