// The database operations of the core: opening, queries, search conditions,
// statements, the deletion of old reservations and the compaction.
#include <QAbstractEventDispatcher>
#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <QTimer>
#include <QEventLoop>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/settings.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "schemafixture.h"
#include "platform/db/waitfixture.h"

using vlt::G;

namespace {

// The SHA-256 of a file's bytes, or an empty array when the file cannot be opened. Tests compare
// it before and after to prove a file was not changed.
QByteArray FileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The first column of the first row as an int. The query is expected to succeed and to return a
// row.
int Count(const QString &sql)
{
    auto rs = vlt::OpenRecordset(sql);
    return int(rs->Field(0).toInteger());
}

// While it lives, the files of this thread are opened as a user without
// rights of their own would open them (the superuser's file rights are given
// up for the thread), with readOnly not writable (or of the given mode, such
// as 0 for unreadable) and writable open to all.
struct ReadOnlyFor
{
    // The file or folder to make read-only or give the chosen mode. When empty, both constructor
    // and destructor do nothing.
    QString readOnly;
    QString writable;
    QString top;
    // True only when running as the superuser, so the destructor knows to restore the file-system
    // uid.
    bool asOther = false;
    ReadOnlyFor(const QString &readOnlyPath, const QString &writablePath, const QString &topFolder, int mode = -1)
        : readOnly(readOnlyPath), writable(writablePath), top(topFolder)
    {
        if (readOnly.isEmpty())
            return;
        // Another user reaches the test's folder, but writes only where all may.
        ::chmod(QFile::encodeName(top).constData(), 0755);
        ::chmod(QFile::encodeName(readOnly).constData(),
                mode >= 0 ? mode_t(mode) : QFileInfo(readOnly).isDir() ? 0555 : 0444);
        // The writable path is opened to all, so the other uid can still write there. In the
        // read-only file case, that path is the folder beside the file.
        if (!writable.isEmpty())
            ::chmod(QFile::encodeName(writable).constData(), 0777);
        // As the superuser, mode bits would not stop access. With only the file-system uid
        // changed, the modes set above are enforced for this thread.
        asOther = ::geteuid() == 0;
        if (asOther)
            ::setfsuid(65534);
    }
    ~ReadOnlyFor()
    {
        // Nothing was changed, so nothing is restored.
        if (readOnly.isEmpty())
            return;
        // The superuser's file uid comes back first, so the chmod calls below are allowed. The
        // modes are then set to fixed ordinary values, not to the ones read before, and the test
        // folder to 0700.
        if (asOther)
            ::setfsuid(0);
        ::chmod(QFile::encodeName(readOnly).constData(), QFileInfo(readOnly).isDir() ? 0755 : 0644);
        if (!writable.isEmpty())
            ::chmod(QFile::encodeName(writable).constData(), 0755);
        ::chmod(QFile::encodeName(top).constData(), 0700);
    }
};

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;   // the program's database in the test's program folder

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vlt::VLocale::Pin(QStringLiteral("de_DE"));
        // The program folder gets a Data folder. With no settings, OpenDatabase opens
        // Data/data.mdb there, as openDatabaseChoosesFile shows.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Data")));
        vlt::SetProgramFolder(m_dir.path());
        G().SettingsFilePath = m_dir.filePath(QStringLiteral("Data/vorlanta.ini"));
        m_db = m_dir.filePath(QStringLiteral("Data/data.mdb"));
        // The texts of a database the open refuses come from the installed language.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("language")));
        QVERIFY(QFile::copy(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"),
                            m_dir.filePath(QStringLiteral("language/Deutsch.language"))));
        // Text 30 is the title of ExecuteSQL's error report, checked as "Fehler" in
        // executeSqlReportsAndGoesOn.
        vlt::SetText(30, QStringLiteral("Fehler"));
    }

    void init()
    {
        // Makes a new database for every test and removes the settings file, so OpenDatabase opens
        // m_db and must do so without a single report.
        QVERIFY(fixture::MakeDatabase(m_db));
        QFile::remove(G().SettingsFilePath);
        fixture::Reports reports;
        QVERIFY(vlt::OpenDatabase());
        QVERIFY(reports.entries.isEmpty());
    }

    // The main window's load reads under one lock, which is given back
    // before the program first waits for anything: another workstation's
    // save never waits for a box or for input.
    void readsEndWhenTheLoopWaits()
    {
        // A second connection to the same file. Its write must fail while this process holds its
        // read snapshot.
        const auto other = vlt::db::Connection::Open(m_db, 0);
        const QString change = QStringLiteral("UPDATE tbl_Settings SET HideWizard=HideWizard");
        {
            // While reads lives, the first read starts a snapshot that stays open past the end of
            // the query.
            const vlt::ReadsUntilWait reads;
            QVERIFY(!vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Settings"))->EOF_());
            QVERIFY(G().DbConnection->InReadSnapshot());
            QVERIFY_THROWS_EXCEPTION(vlt::db::DbError, other->Execute(change));
            // The loop runs until it first waits for an event (however late a
            // timer would end it on a busy machine, it might never wait).
            QEventLoop loop;
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                             &QEventLoop::quit);
            // The timer exits with 1, so a loop that never blocks fails the check instead of
            // hanging.
            QTimer::singleShot(60000, &loop, [&loop] { loop.exit(1); });
            QCOMPARE(loop.exec(), 0);
            QVERIFY(!G().DbConnection->InReadSnapshot());
            // Once the loop has waited, the snapshot is gone and the other connection's write goes
            // through.
            other->Execute(QStringLiteral("UPDATE tbl_Settings SET HideWizard=1"));
        }
        // It ends at a write too, which is saved.
        {
            const vlt::ReadsUntilWait reads;
            // CountRecords is a read and opens a snapshot in the new scope. The write below then
            // ends it.
            QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_Settings")), 1);
            G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Settings SET HideWizard=0"));
            QVERIFY(!G().DbConnection->InReadSnapshot());
        }
        // The other connection reads 0, so this write was saved although the scope was still open.
        QCOMPARE(other->OpenRecordset(QStringLiteral("SELECT HideWizard FROM tbl_Settings"))->Field(0).toInteger(),
                 0);
    }

    void cleanup()
    {
        // Clears any hook a compaction test installed, so a step made to fail in one row cannot
        // fail a later compaction.
        vlt::SetCompactFaultHook({});
        fixture::CloseDatabase();
        vlt::ReleaseDatabaseLock();
    }

    void cleanupTestCase()
    {
        // Undoes the program folder and the locale pinned in initTestCase.
        vlt::SetProgramFolder(QString());
        vlt::VLocale::Pin(QString());
    }

    // --- OpenDatabase ---------------------------------------------------------

    void openDatabaseChoosesFile_data()
    {
        QTest::addColumn<QString>("iniValue");   // "" = no settings file
        QTest::addColumn<bool>("otherExists");
        QTest::addColumn<bool>("expectOther");
        // With no settings file, or a key naming a file that does not exist, the program folder's
        // m_db opens. Only an existing other file is taken.
        QTest::newRow("no settings file") << QString() << false << false;
        QTest::newRow("key names a missing file") << QStringLiteral("missing") << false << false;
        QTest::newRow("key names another database") << QStringLiteral("other") << true << true;
    }
    void openDatabaseChoosesFile()
    {
        QFETCH(QString, iniValue);
        QFETCH(bool, otherExists);
        QFETCH(bool, expectOther);
        // Closes the connection init opened, so the open below starts from nothing.
        fixture::CloseDatabase();
        const QString other = m_dir.filePath(QStringLiteral("other.mdb"));
        QFile::remove(other);
        if (otherExists)
            QVERIFY(fixture::MakeDatabase(other));
        QByteArray iniBefore;
        if (!iniValue.isEmpty()) {
            QFile ini(G().SettingsFilePath);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            // The settings are written in INI form with CRLF line ends, with the AccessDatabase
            // key under [Database] naming other.mdb.
            iniBefore = "[Database]\r\nAccessDatabase=" + QFile::encodeName(other) + "\r\n";
            ini.write(iniBefore);
        }
        fixture::Reports reports;
        QVERIFY(vlt::OpenDatabase());
        QVERIFY(reports.entries.isEmpty());
        QVERIFY(G().DbConnection && G().DbConnection->IsOpen());
        const QString expected = expectOther ? other : m_db;
        // The connection's path is compared after resolving both sides, while G().DbPath must
        // equal the path exactly.
        QCOMPARE(QFileInfo(G().DbConnection->Path()).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
        QCOMPARE(G().DbPath, expected);
        // The settings file is never rewritten.
        if (!iniValue.isEmpty())
            QCOMPARE(FileHash(G().SettingsFilePath), QCryptographicHash::hash(iniBefore, QCryptographicHash::Sha256));
    }

    // The path saved for the program folder's own database: a copy of the
    // folder opens its own file; another database stays named in full.
    void copiedFolderOpensItsOwnDatabase_data()
    {
        QTest::addColumn<QString>("chosen");   // relative to the original folder
        QTest::addColumn<bool>("expectOwn");
        QTest::newRow("own database") << QStringLiteral("Data/data.mdb") << true;
        QTest::newRow("own database, roundabout path") << QStringLiteral("Data/../Data/./data.mdb") << true;
        QTest::newRow("another database") << QStringLiteral("other.mdb") << false;
    }
    void copiedFolderOpensItsOwnDatabase()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, expectOwn);
        const QString other = m_dir.filePath(QStringLiteral("other.mdb"));
        QFile::remove(other);
        QVERIFY(fixture::MakeDatabase(other));
        const QString chosenPath = m_dir.filePath(chosen);
        // StoredDatabasePath turns the chosen path into the form saved in the settings. For the
        // own database, that form must still lead to the copy's file once the folder is copied.
        vlt::SetIniValue(QStringLiteral("Database"), QStringLiteral("AccessDatabase"),
                         vlt::StoredDatabasePath(chosenPath));
        fixture::CloseDatabase();
        // Closing and releasing the lock first lets the files be copied as they stand.
        vlt::ReleaseDatabaseLock();

        QTemporaryDir copy;
        QVERIFY(QDir(copy.path()).mkpath(QStringLiteral("Data")));
        QVERIFY(QFile::copy(m_db, copy.filePath(QStringLiteral("Data/data.mdb"))));
        QVERIFY(QFile::copy(G().SettingsFilePath, copy.filePath(QStringLiteral("Data/vorlanta.ini"))));
        const QString originalIni = G().SettingsFilePath;
        // The program now runs from the copy, with the copy's settings file.
        vlt::SetProgramFolder(copy.path());
        G().SettingsFilePath = copy.filePath(QStringLiteral("Data/vorlanta.ini"));
        fixture::Reports reports;
        const bool opened = vlt::OpenDatabase();
        const QString path = G().DbConnection ? G().DbConnection->Path() : QString();
        fixture::CloseDatabase();
        vlt::ReleaseDatabaseLock();
        // Folder and settings are restored before any check. A failing QVERIFY returns at once and
        // would otherwise leave later tests running in the copy.
        vlt::SetProgramFolder(m_dir.path());
        G().SettingsFilePath = originalIni;
        QVERIFY(opened);
        QVERIFY(reports.entries.isEmpty());
        const QString expected = expectOwn ? copy.filePath(QStringLiteral("Data/data.mdb")) : other;
        // The own database, even through a roundabout path, resolves to the copy's file, while
        // other.mdb keeps its full path.
        QCOMPARE(QFileInfo(path).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    }

    void openDatabaseFailures_data()
    {
        // What lies at the database's path; the title and a part of the
        // message the user reads (the German language file is installed).
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("says");
        QTest::newRow("no database") << "none" << "Datenbank nicht gefunden"
                                     << "Bitte Installieren Sie vorlanta erneut.";
        QTest::newRow("0 bytes") << "empty" << "Datenbankfehler" << "die Datei ist leer (0 Bytes)";
        QTest::newRow("header only") << "header" << "Datenbankfehler" << "kann nicht geöffnet werden";
        QTest::newRow("random bytes") << "random" << "Datenbankfehler"
                                      << "kann nicht geöffnet werden: die Datei ist keine Datenbank dieses Programms";
        QTest::newRow("a table missing") << "no-users" << "Datenbankfehler" << "es fehlt die Tabelle tbl_Users";
        QTest::newRow("a saved query missing") << "no-query" << "Datenbankfehler"
                                               << "es fehlt die Tabelle qry_VenueObjects";
        QTest::newRow("a column missing") << "no-column" << "Datenbankfehler"
                                          << "es fehlt die Spalte Login der Tabelle tbl_Users";
        // Something other than a file at the path: named as it is, never "not found".
        QTest::newRow("a folder") << "folder" << "Datenbankfehler" << "der Pfad ist ein Ordner, keine Datei";
        QTest::newRow("a link loop") << "loop" << "Datenbankfehler" << "Link-Schleife";
        // No write permission: named, never "in use by another workstation".
        QTest::newRow("read-only folder") << "readonly-folder" << "Datenbankfehler"
                                          << "das Programm darf im Ordner";
        QTest::newRow("read-only file") << "readonly-file" << "Datenbankfehler"
                                        << "das Programm darf die Datei nicht ändern";
    }
    void openDatabaseFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, says);
        fixture::CloseDatabase();
        vlt::ReleaseDatabaseLock();
        // The database and any journal are removed, so each row starts from an empty path.
        QFile::remove(m_db);
        QFile::remove(m_db + QStringLiteral("-journal"));
        // Writes the given bytes as the whole database file.
        const auto write = [this](const QByteArray &bytes) {
            QFile f(m_db);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        if (kind == QLatin1String("empty")) {
            write(QByteArray());
        } else if (kind == QLatin1String("header")) {
            // SQLite's first page cut short after its 100-byte header.
            QVERIFY(fixture::MakeDatabase(m_db));
            QFile f(m_db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(100));
        } else if (kind == QLatin1String("random")) {
            // Fills 8192 bytes from a fixed formula, so the file and its hash are the same in
            // every run.
            QByteArray bytes(8192, Qt::Uninitialized);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919 + 13) % 251);
            write(bytes);
        } else if (kind.startsWith(QLatin1String("no-"))) {
            QVERIFY(fixture::MakeDatabase(m_db));
            // A real database with one part removed: a table, the saved query, or a column of
            // tbl_Users.
            const char *sql = kind == QLatin1String("no-users")   ? "DROP TABLE tbl_Users"
                              : kind == QLatin1String("no-query") ? "DROP VIEW qry_VenueObjects"
                                                                  : "ALTER TABLE tbl_Users DROP COLUMN Login";
            QVERIFY(fixture::RunSql(m_db, sql));
        } else if (kind == QLatin1String("folder")) {
            // A folder where the file should be.
            QVERIFY(QDir().mkpath(m_db));
        } else if (kind == QLatin1String("loop")) {
            // A link to itself, so resolving the path runs in a loop.
            QCOMPARE(::symlink(QFile::encodeName(m_db).constData(), QFile::encodeName(m_db).constData()), 0);
        } else if (kind.startsWith(QLatin1String("readonly"))) {
            QVERIFY(fixture::MakeDatabase(m_db));
        }
        // Hash and size are taken before the open, so the checks after it can prove the path was
        // left as it was.
        const QByteArray before = FileHash(m_db);
        const qint64 sizeBefore = QFileInfo(m_db).size();

        fixture::Reports reports;
        {
            const QString folder = m_dir.filePath(QStringLiteral("Data"));
            const bool file = kind == QLatin1String("readonly-file");
            // Only the two read-only kinds use ReadOnlyFor. For the file, m_db is read-only and
            // the Data folder stays writable; for the folder, Data itself is read-only. Other
            // kinds pass an empty path and nothing changes, and the scope ends before the checks.
            const ReadOnlyFor readOnly(kind.startsWith(QLatin1String("readonly")) ? (file ? m_db : folder) : QString(),
                                       file ? folder : QString(), m_dir.path());
            QVERIFY(!vlt::OpenDatabase());
        }
        // Exactly one error box, with the expected title and wording, and no connection left
        // behind.
        QCOMPARE(reports.entries.size(), 1);
        QVERIFY(reports.entries.at(0).isError);
        QCOMPARE(reports.entries.at(0).title, title);
        QVERIFY2(reports.entries.at(0).message.contains(says), qPrintable(reports.entries.at(0).message));
        QVERIFY(!G().DbConnection);
        // The cause once, in the language: not the database layer's English.
        QVERIFY2(!reports.entries.at(0).message.contains(QStringLiteral("can't be opened")),
                 qPrintable(reports.entries.at(0).message));
        // Nothing was changed, and a file that is not there is not created.
        QCOMPARE(QFileInfo::exists(m_db), kind != QLatin1String("none") && kind != QLatin1String("loop"));
        QCOMPARE(FileHash(m_db), before);
        QCOMPARE(QFileInfo(m_db).size(), sizeBefore);
        QVERIFY(!QFileInfo::exists(m_db + QStringLiteral("-journal")));
        // The folder and the link are removed, so the next test's init can make the file at this
        // path.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir(m_db).removeRecursively());
        if (kind == QLatin1String("loop"))
            QVERIFY(QFile::remove(m_db));
    }

    // What keeps the open from reading the file is named, in the start-up
    // language, as one whole sentence of the program's own: never called
    // damaged, never cut where SQLite's English words stood within it.
    void openFailureNamesItsCause_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("cause");   // the text naming it
        // Each cause is checked in both languages, with the language files of the source tree.
        for (const char *language : {"Deutsch", "English"}) {
            const QByteArray in = QByteArray(", ") + language;
            QTest::newRow(("a text file" + in).constData()) << language << "text" << 1438;
            QTest::newRow(("no read permission" + in).constData()) << language << "unreadable" << 1577;
            QTest::newRow(("a link to nothing" + in).constData()) << language << "dangling" << 1578;
        }
    }
    void openFailureNamesItsCause()
    {
        QFETCH(QString, language);
        QFETCH(QString, kind);
        QFETCH(int, cause);
        fixture::CloseDatabase();
        vlt::ReleaseDatabaseLock();
        QFile::remove(m_db);
        // The path the link points to. The file is never made, so the link dangles.
        const QString target = m_dir.filePath(QStringLiteral("Data/moved.mdb"));
        if (kind == QLatin1String("text")) {
            QFile f(m_db);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Plain text in the file, not a database.
            f.write("Reservierungen Juni\nMüller 12.06. 18:00 4 Personen\nBerg 13.06. 19:30 2 Personen\n");
        } else if (kind == QLatin1String("unreadable")) {
            QVERIFY(fixture::MakeDatabase(m_db));
        } else {
            // For "dangling", m_db becomes a link to the missing moved.mdb.
            QVERIFY(QFile::link(target, m_db));
        }
        // The chosen language is loaded before the expected texts are built, so title and message
        // compare in that language.
        vlt::LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/") + language + QStringLiteral(".language"));
        vlt::BuildTextTable();
        const QString title = vlt::GetText(1206);
        // The whole message is text 1211, filled with the native path of m_db and the cause text.
        // The cause text is itself filled with the link's target.
        const QString expected = vlt::GetText(
            1211, QDir::toNativeSeparators(m_db),
            vlt::GetText(cause, QDir::toNativeSeparators(target)));

        fixture::Reports reports;
        {
            // Mode 0 makes the file unreadable for the non-root uid. For the other kinds the path
            // is empty and nothing changes.
            const ReadOnlyFor unreadable(kind == QLatin1String("unreadable") ? m_db : QString(),
                                         m_dir.filePath(QStringLiteral("Data")), m_dir.path(), 0);
            QVERIFY(!vlt::OpenDatabase());
        }
        // The German texts the class started with are loaded back before any check can end the
        // test.
        vlt::LoadLanguageLines(m_dir.filePath(QStringLiteral("language/Deutsch.language")));
        vlt::BuildTextTable();
        QFile::remove(m_db);
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(reports.entries.at(0).title, title);
        QCOMPARE(reports.entries.at(0).message, expected);
        QVERIFY(!G().DbConnection);
    }

    // A connection holding an exclusive transaction makes OpenDatabase wait, then give up with the
    // busy report.
    void openDatabaseWhileAnotherHoldsTheLock()
    {
        fixture::CloseDatabase();
        vlt::ReleaseDatabaseLock();
        // Another workstation in the middle of a long write.
        auto other = vlt::db::Connection::Open(m_db);
        // BEGIN EXCLUSIVE holds the database until the ROLLBACK below.
        other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        fixture::Reports reports;
        // Records the waits the open makes while the lock is held.
        const fixture::WaitSpan waits;
        QVERIFY(!vlt::OpenDatabase());
        // The open waited at least once, and no longer than DatabaseWaitMs allows, before it
        // failed.
        QVERIFY(waits.Waits() > 0);
        QVERIFY2(waits.WithinAllowance(vlt::DatabaseWaitMs), qPrintable(waits.Describe()));
        // Rolled back before the checks, so a failed check does not leave the lock held for later
        // tests.
        other->Execute(QStringLiteral("ROLLBACK"));
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(reports.entries.at(0).title, QStringLiteral("Datenbank belegt"));
        QVERIFY(reports.entries.at(0).message.contains(QStringLiteral("anderen Arbeitsplatz")));
    }

    void openDatabaseHoldsSharedLock()
    {
        // While the program runs, nobody can take the lock alone...
        const int fd = ::open(QFile::encodeName(m_db + QStringLiteral(".lock")).constData(), O_RDWR);
        // The ".lock" file beside the database is opened through a separate descriptor. The
        // program holds its shared lock from init, so flock treats this descriptor as a second
        // holder.
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), -1);
        // ...but another program can share it.
        QCOMPARE(::flock(fd, LOCK_SH | LOCK_NB), 0);
        ::close(fd);
    }

    // --- CountRecords, OpenRecordset, ExecuteSQL --------------------------------

    void countRecords_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("expected");
        QTest::newRow("durations") << QStringLiteral("tbl_Durations") << 13;
        QTest::newRow("opening hours") << QStringLiteral("tbl_OpenHours") << 7;
        QTest::newRow("empty table") << QStringLiteral("tbl_Users") << 0;
        // A missing table counts 0 instead of failing.
        QTest::newRow("missing table") << QStringLiteral("tbl_Nothing") << 0;
        // A name with anything beyond the table name is refused with 0. tbl_Durations still counts
        // 13 afterwards, so the DELETE never ran.
        QTest::newRow("not a plain name") << QStringLiteral("tbl_Durations; DELETE FROM tbl_Durations") << 0;
        QTest::newRow("line break after the name") << QStringLiteral("tbl_Durations\n") << 0;
    }
    void countRecords()
    {
        QFETCH(QString, table);
        QFETCH(int, expected);
        QCOMPARE(vlt::CountRecords(table), expected);
        // Checked after every row: none of the inputs changed tbl_Durations.
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_Durations")), 13);
    }

    void openRecordsetFailureIsClosed()
    {
        fixture::Reports reports;
        // A failed query still yields a recordset object, only closed, and reading from it throws
        // DbError.
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Nothing"));
        QVERIFY(rs);
        QVERIFY(!rs->IsOpen());
        QVERIFY_THROWS_EXCEPTION(vlt::db::DbError, rs->EOF_());
        // So does the lists' way through the seam; a good query has its rows.
        auto listed = vlt::program::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Nothing"));
        QVERIFY(listed && !listed->IsOpen());
        QCOMPARE(vlt::program::OpenRecordset(QStringLiteral("SELECT * FROM tbl_Prefs"))->RecordCount(), 8);
        // None of these calls shows a report.
        QVERIFY(reports.entries.isEmpty());
    }

    // A change that failed is told by its kind: another workstation's lock
    // (try again), a full disk (nothing saved, deleted or cancelled, make
    // room, do the same again), else the database's words alone.
    void failedChange_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<vlt::ChangeKind>("kind");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("text");
        using vlt::ChangeKind;
        // The lock codes 5 and 6 get the lock's title and text whatever the kind. Code 13 gets the
        // full disk's title with a text for each kind. The others get the title passed in (88)
        // with no text of their own.
        QTest::newRow("another workstation's lock") << 5 << ChangeKind::Save << 1203 << 1430;
        QTest::newRow("a table locked") << 6 << ChangeKind::Save << 1203 << 1430;
        QTest::newRow("another workstation's lock, a delete") << 5 << ChangeKind::Delete << 1203 << 1430;
        QTest::newRow("a full disk, a save") << 13 << ChangeKind::Save << 1660 << 1730;
        QTest::newRow("a full disk, a delete") << 13 << ChangeKind::Delete << 1660 << 1732;
        QTest::newRow("a full disk, a cancel") << 13 << ChangeKind::Cancel << 1660 << 1733;
        QTest::newRow("a constraint") << 19 << ChangeKind::Save << 88 << 0;
        QTest::newRow("a constraint, a delete") << 19 << ChangeKind::Delete << 88 << 0;
        // ErrRowChanged is treated like the constraint: the caller's title and the bare words.
        QTest::newRow("a row changed elsewhere") << int(vlt::db::ErrRowChanged) << ChangeKind::Save << 88 << 0;
    }
    void failedChange()
    {
        QFETCH(int, code);
        QFETCH(vlt::ChangeKind, kind);
        QFETCH(int, title);
        QFETCH(int, text);
        // The German texts are loaded, so the texts compared below are real ones.
        vlt::LoadLanguageLines(m_dir.filePath(QStringLiteral("language/Deutsch.language")));
        vlt::SetText(30, QStringLiteral("Fehler"));
        const QString words = QStringLiteral("the database's words %1").arg(code);
        // The same failure goes through both forms: the DbError, and the bare code with its words.
        const vlt::db::DbError error(code, words);
        QCOMPARE(vlt::FailedChangeTitle(error, 88), title);
        QCOMPARE(vlt::FailedChangeTitle(code, 88), title);
        const QString message = vlt::DescribeError(error, kind);
        QCOMPARE(vlt::FailedChangeMessage(code, words, kind), message);
        // DescribeError without a kind describes a save.
        if (kind == vlt::ChangeKind::Save)
            QCOMPARE(vlt::DescribeError(error), message);
        if (text == 0) {
            // With no text of its own, the message is exactly the database's words.
            QCOMPARE(message, words);
            return;
        }
        // Otherwise the message is the kind's text followed by text 1166 holding the words.
        QVERIFY2(message.startsWith(vlt::GetText(text)), qPrintable(message));
        QVERIFY2(message.endsWith(vlt::GetText(1166, words)), qPrintable(message));
    }

    void executeSqlReportsAndGoesOn()
    {
        fixture::Reports reports;
        // Outside a transaction a failing statement is reported once, under the title "Fehler",
        // and ExecuteSQL returns.
        vlt::ExecuteSQL(QStringLiteral("DELETE FROM tbl_Nothing"));
        QCOMPARE(reports.entries.size(), 1);
        QVERIFY(reports.entries.at(0).isError);
        QCOMPARE(reports.entries.at(0).title, QStringLiteral("Fehler"));
        QVERIFY(reports.entries.at(0).message.contains(QStringLiteral("tbl_Nothing")));

        // The next statement still runs and adds no report.
        vlt::ExecuteSQL(QStringLiteral("UPDATE tbl_Prefs SET PrefText='x' WHERE PrefID=1"));
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Prefs WHERE PrefText='x'")), 1);
    }

    void executeSqlInsideScopeRaisesAndRollsBack()
    {
        fixture::Reports reports;
        bool raised = false;
        try {
            // Inside a TransactionScope, ExecuteSQL throws instead of reporting. The scope is left
            // by the exception, and the 8 rows still in tbl_Prefs show that the DELETE before it
            // was undone.
            vlt::db::TransactionScope scope(*G().DbConnection);
            vlt::ExecuteSQL(QStringLiteral("DELETE FROM tbl_Prefs"));
            vlt::ExecuteSQL(QStringLiteral("DELETE FROM tbl_Nothing"));
        } catch (const vlt::db::DbError &) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(reports.entries.isEmpty());
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_Prefs")), 8);
    }

    // --- BuildSearchCondition ---------------------------------------------------

    void buildSearchCondition_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wildcard");
        QTest::addColumn<QString>("expected");
        // f is the field with its operator, and pc the wildcard put around each word.
        const QString f = QStringLiteral("LastName like");
        const QString pc = QStringLiteral("%");
        QTest::newRow("empty") << f << QString() << pc << QString();
        QTest::newRow("blanks only") << f << QStringLiteral("   ") << pc << QString();
        QTest::newRow("one word trimmed") << f << QStringLiteral("  Anna ") << pc
                                          << QStringLiteral("( LastName like '%Anna%')");
        QTest::newRow("two words") << f << QStringLiteral("Anna Berg") << pc
                                   << QStringLiteral("( LastName like '%Anna%' @@AND@@ LastName like '%Berg%')");
        // Words are split at each single blank, so two blanks leave an empty word, which matches
        // anything with the wildcard.
        QTest::newRow("double blank gives empty word")
            << f << QStringLiteral("Anna  Berg") << pc
            << QStringLiteral("( LastName like '%Anna%' @@AND@@ LastName like '%%' @@AND@@ LastName like '%Berg%')");
        // A backslash makes the whole text one pattern, blanks and all. The backslash is doubled
        // and ESCAPE is added.
        QTest::newRow("backslash takes the text whole") << f << QStringLiteral(" a\\b c ") << pc
                                                        << QStringLiteral("(LastName like '% a\\\\b c %' ESCAPE '\\')");
        QTest::newRow("apostrophe doubled") << f << QStringLiteral("O'Brien") << pc
                                            << QStringLiteral("( LastName like '%O''Brien%')");
        QTest::newRow("apostrophe with backslash") << f << QStringLiteral("O'B\\") << pc
                                                   << QStringLiteral("(LastName like '%O''B\\\\%' ESCAPE '\\')");
        // Typed wildcards match themselves.
        QTest::newRow("percent and underscore")
            << f << QStringLiteral("50% a_b") << pc
            << QStringLiteral("( LastName like '%50\\%%' ESCAPE '\\' @@AND@@ LastName like '%a\\_b%' ESCAPE '\\')");
        // Without a wildcard the text is compared as it is, so its % needs no escape.
        QTest::newRow("percent without wildcard stays") << QStringLiteral("ListPersons=") << QStringLiteral("5%")
                                                        << QString() << QStringLiteral("( ListPersons= '5%')");
        // Each quote is doubled, so the text stays inside its literals.
        QTest::newRow("quote cannot end the literal")
            << f << QStringLiteral("x' OR '1'='1") << pc
            << QStringLiteral("( LastName like '%x''%' @@AND@@ LastName like '%OR%' @@AND@@ LastName like '%''1''=''1%')");
        // Without a wildcard each word is compared for equality.
        QTest::newRow("no wildcard") << QStringLiteral("ListPersons=") << QStringLiteral("lake 4") << QString()
                                     << QStringLiteral("( ListPersons= 'lake' @@AND@@ ListPersons= '4')");
    }
    void buildSearchCondition()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, wildcard);
        QFETCH(QString, expected);
        // @@AND@@ is passed as the joiner between words.
        QCOMPARE(vlt::BuildSearchCondition(field, text, QStringLiteral("@@AND@@"), wildcard), expected);
    }

    void keyList_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("expected");   // "-" = refused
        QTest::newRow("plain") << "4,9,12" << "4,9,12";
        QTest::newRow("blanks around") << " 4 , 9 " << "4,9";
        QTest::newRow("negative") << "-3" << "-3";
        // An empty list, an empty element, another separator, a fraction, text, or a key beyond 32
        // bits refuses the whole list. Blanks around a key are dropped.
        QTest::newRow("empty") << "" << "-";
        QTest::newRow("empty element") << "4,,9" << "-";
        QTest::newRow("other separator") << "4;9" << "-";
        QTest::newRow("SQL in the list") << "1) OR (1=1" << "-";
        QTest::newRow("beyond 32 bits") << "99999999999" << "-";
        QTest::newRow("fraction") << "2.5" << "-";
    }
    void keyList()
    {
        QFETCH(QString, ids);
        QFETCH(QString, expected);
        const auto list = vlt::KeyList(ids);
        // A refused list shows as "-".
        QCOMPARE(list ? *list : QStringLiteral("-"), expected);
    }

    // --- OpenRecordsetAndOr -----------------------------------------------------

    void openRecordsetAndOr_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");   // LastName of the rows; "null" = no recordset
        QTest::newRow("all words match") << QStringLiteral("anna berg") << QString() << QStringList{"Berg"};
        // No client is both Anna and Zorn, so the AND opening is empty and the OR one finds both
        // Annas.
        QTest::newRow("no row for AND falls back to OR")
            << QStringLiteral("Anna Zorn") << QString() << QStringList{"Berg", "Meier"};
        QTest::newRow("OR empty too") << QStringLiteral("Xaver Zorn") << QString() << QStringList{};
        QTest::newRow("apostrophe") << QStringLiteral("O'Brien") << QString() << QStringList{"O'Brien"};
        QTest::newRow("quote injection finds nothing") << QStringLiteral("x' OR '1'='1") << QString()
                                                       << QStringList{};
        // A typed wildcard is no wildcard: "%" lists nobody but a name with one.
        QTest::newRow("percent matches itself") << QStringLiteral("%") << QString() << QStringList{"100%"};
        // No name holds an underscore, so no one is found.
        QTest::newRow("underscore matches itself") << QStringLiteral("_") << QString() << QStringList{};
        // Karl Berg is found by AND, but his Firm is Null, so the named field makes the call fall
        // back to OR. That finds Anna Berg and Karl Berg.
        QTest::newRow("AND row with Null field falls back")
            << QStringLiteral("Karl Berg") << QStringLiteral("Firm") << QStringList{"Berg", "Berg"};
        // Anna Berg's Firm is set, so her AND result stands.
        QTest::newRow("AND row with field set stays")
            << QStringLiteral("Anna Berg") << QStringLiteral("Firm") << QStringList{"Berg"};
    }
    void openRecordsetAndOr()
    {
        QFETCH(QString, search);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        vlt::ExecuteSQL(QStringLiteral(
            "INSERT INTO tbl_Clients (ClientID, FirstName, LastName, Firm) VALUES "
            "(1, 'Anna', 'Berg', 'Nord AG'), (2, 'Anna', 'Meier', NULL), (3, 'Karl', 'Berg', NULL), "
            "(4, 'Sean', 'O''Brien', NULL), (5, 'Club', '100%', NULL)"));
        // The condition runs on first and last name joined by a blank.
        const QString condition =
            vlt::BuildSearchCondition(QStringLiteral("(FirstName || ' ' || LastName) like"), search,
                                      QStringLiteral("@@AND@@"), QStringLiteral("%"));
        auto rs = vlt::OpenRecordsetAndOr(QStringLiteral("SELECT * FROM tbl_Clients WHERE ") + condition
                                              + QStringLiteral(" ORDER BY ClientID"),
                                          field);
        QVERIFY(rs);
        QStringList names;
        for (; !rs->EOF_(); rs->MoveNext())
            names << rs->Field(QStringLiteral("LastName")).toText();
        QCOMPARE(names, expected);
    }

    void openRecordsetAndOrMarkerForms_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");   // -1: no recordset
        QTest::newRow("no marker opens as is") << QStringLiteral("SELECT * FROM tbl_Prefs") << 8;
        // The marker is found in lower case too. No row is both 1 and 2, so the fallback to OR
        // finds the two rows.
        QTest::newRow("lower-case marker") << QStringLiteral("SELECT * FROM tbl_Prefs WHERE PrefID=1 @@and@@ PrefID=2") << 2;
        // A failed query gives no recordset, with or without the marker, and no report.
        QTest::newRow("failed query without marker") << QStringLiteral("SELECT * FROM tbl_Nothing") << -1;
        QTest::newRow("failed query with marker")
            << QStringLiteral("SELECT * FROM tbl_Nothing WHERE a=1 @@AND@@ b=2") << -1;
        // A statement without rows gives no recordset either.
        QTest::newRow("statement without rows") << QStringLiteral("DELETE FROM tbl_Nothing") << -1;
    }
    void openRecordsetAndOrMarkerForms()
    {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        fixture::Reports reports;
        auto rs = vlt::OpenRecordsetAndOr(sql);
        if (rows < 0) {
            QVERIFY(!rs);
        } else {
            QVERIFY(rs);
            QCOMPARE(rs->RecordCount(), rows);
        }
        // The lists open theirs through the seam this library installed: the same.
        auto listed = vlt::program::OpenRecordsetAndOr(sql);
        // The seam returns a recordset exactly when the direct call does, with as many rows.
        QCOMPARE(bool(listed), rows >= 0);
        if (listed)
            QCOMPARE(listed->RecordCount(), rows);
        QVERIFY(reports.entries.isEmpty());
    }

    // --- AutoDeleteReservations -------------------------------------------------

    void autoDelete_data()
    {
        QTest::addColumn<int>("autoDeleteFX");
        QTest::addColumn<QList<int>>("kept");
        // The rows of insertReservations: 1 single old with end, 2 single old
        // without end, 3 single recent, 4 old begin but recent end, 5 series
        // head old, 6 old occurrence of 5, 7 old with Recurrency Null,
        // 8 old but its end a day after the cut-off.
        QTest::newRow("seven days") << 2 << QList<int>{3, 4, 5, 6, 8};
        // With 2 (seven days, as the row name says), rows 1, 2 and 7 are deleted. Row 1 ended 29.9
        // days ago, row 2 has no end and began 30 days ago, and row 7's recurrency is Null. Row 4
        // ended one day ago and row 8 six days ago, inside the seven days. The series 5 and its
        // occurrence 6 stay.
        QTest::newRow("a year") << 5 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
        // A year, 0 days and an unknown choice all keep every row, and the oldest row is only 60
        // days old.
        QTest::newRow("never (0 days)") << 1 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("unknown choice") << 99 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    }
    void autoDelete()
    {
        QFETCH(int, autoDeleteFX);
        QFETCH(QList<int>, kept);
        // Dates are day numbers, so now - 30 is thirty days ago and 0.1 is part of a day.
        const double now = vlt::Now();
        struct Row
        {
            int id;
            double begin;
            double end;   // < 0: Null
            int parent;
            int recurrency;   // < 0: Null
        };
        const Row rows[] = {
            {1, now - 30, now - 29.9, 0, 1}, {2, now - 30, -1, 0, 1},         {3, now - 2, now - 1.9, 0, 1},
            {4, now - 30, now - 1, 0, 1},    {5, now - 60, now - 59.9, 0, 4}, {6, now - 53, now - 52.9, 5, 1},
            {7, now - 30, now - 29.9, 0, -1}, {8, now - 40, now - 6, 0, 1},
        };
        for (const Row &r : rows)
            vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, RepParentID, "
                                           "Recurrency, Active) VALUES (%1, %2, %3, %4, %5, 1)")
                                .arg(r.id)
                                .arg(vlt::db::SqlDate(r.begin),
                                     r.end < 0 ? QStringLiteral("NULL") : vlt::db::SqlDate(r.end))
                                .arg(r.parent)
                                .arg(r.recurrency < 0 ? QStringLiteral("NULL") : QString::number(r.recurrency)));
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (1, 1)"));
        G().ResvAutoDeleteFX = autoDeleteFX;
        fixture::Reports reports;
        vlt::AutoDeleteReservations();
        QVERIFY(reports.entries.isEmpty());
        QList<int> left;
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT ReservationID FROM tbl_Reservations ORDER BY ReservationID"));
        for (; !rs->EOF_(); rs->MoveNext())
            left << int(rs->Field(0).toInteger());
        QCOMPARE(left, kept);
        // The objects of a deleted reservation stay.
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_ResvObjects")), 1);
    }

    // --- CompactDatabase --------------------------------------------------------

    // Free pages to give back: many rows written, then deleted.
    static void LeaveFreePages()
    {
        // Writes 3000 clients of about 500 characters each, then deletes all but the first 10,
        // which leaves the pages they filled free.
        vlt::ExecuteSQL(QStringLiteral(
            "INSERT INTO tbl_Clients (ClientID, LastName, Comments) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "SELECT i, 'Name ' || i, printf('%.500c', 'x') FROM n"));
        vlt::ExecuteSQL(QStringLiteral("DELETE FROM tbl_Clients WHERE ClientID > 10"));
    }

    void compactSucceeds()
    {
        LeaveFreePages();
        // The connection is closed first, since a compaction with it open fails (the "connection
        // still open" row).
        fixture::CloseDatabase();
        const QByteArray before = FileHash(m_db);
        const qint64 sizeBefore = QFileInfo(m_db).size();
        QVERIFY(vlt::CompactDatabase(m_db));

        const QString folder = m_dir.filePath(QStringLiteral("Data/"));
        QVERIFY(QFileInfo(m_db).size() < sizeBefore);
        // The copy of the file as it was becomes the last copy once checked.
        QCOMPARE(vlt::CheckShutdownCopy(m_db), vlt::ShutdownCopy::Sound);
        // The backup holds the bytes from before the compaction, and the temporary file is gone.
        QCOMPARE(FileHash(folder + QStringLiteral("data_bak.mdb")), before);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("data_tmp.mdb")));
        // The compacted file is the same database.
        QVERIFY(vlt::OpenDatabase());
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_Clients")), 10);
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_Durations")), 13);
        // The saved query still works in the compacted file.
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM qry_VenueObjects")), 0);
    }

    // Few free pages: the file is not rewritten, but the copy of it as it
    // was before the shutdown is still made.
    void compactOnlyCopiesWithFewFreePages()
    {
        // Deleting four short rows frees few pages, so no compaction is due.
        vlt::ExecuteSQL(QStringLiteral("DELETE FROM tbl_Prefs WHERE PrefID > 4"));
        fixture::CloseDatabase();
        const QString folder = m_dir.filePath(QStringLiteral("Data/"));
        const QString bak = folder + QStringLiteral("data_bak.mdb");
        QFile::remove(bak);
        const QByteArray before = FileHash(m_db);
        // The file's inode number. A file replaced by renaming another over it would have a new
        // one.
        const auto inode = [&] {
            struct stat st {};
            return ::stat(QFile::encodeName(m_db).constData(), &st) == 0 ? st.st_ino : 0;
        };
        const auto inodeBefore = inode();
        QList<vlt::CompactStep> asked;
        // The hook records each step asked about and lets all pass. Only Lock and Backup are
        // asked, so no vacuum, check or replace ran.
        vlt::SetCompactFaultHook([&](vlt::CompactStep s) {
            asked << s;
            return true;
        });

        QVERIFY(vlt::CompactDatabase(m_db));

        QCOMPARE(asked, QList<vlt::CompactStep>({vlt::CompactStep::Lock, vlt::CompactStep::Backup}));
        // Same inode and same hash: the file was neither replaced nor written.
        QCOMPARE(inode(), inodeBefore);
        QCOMPARE(FileHash(m_db), before);
        QCOMPARE(vlt::CheckShutdownCopy(m_db), vlt::ShutdownCopy::Sound);
        QCOMPARE(FileHash(bak), before);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("data_tmp.mdb")));
        QVERIFY(vlt::OpenDatabase());
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_Prefs")), 4);
    }

    // One zeroed b-tree page in the file: the copy of it never replaces the
    // last sound copy, and the user is told. With a compaction due, the
    // compaction finds it at the shutdown; else the check of the copy at the
    // next start does.
    void damagedFileNeverReplacesSoundCopy_data()
    {
        QTest::addColumn<bool>("compactionDue");
        QTest::newRow("copy only, checked at the next start") << false;
        QTest::newRow("compaction due") << true;
    }
    void damagedFileNeverReplacesSoundCopy()
    {
        QFETCH(bool, compactionDue);
        vlt::LoadLanguageLines(m_dir.filePath(QStringLiteral("language/Deutsch.language")));
        vlt::BuildTextTable();
        // 2000 clients make the file big enough for many leaf pages.
        vlt::ExecuteSQL(QStringLiteral(
            "INSERT INTO tbl_Clients (ClientID, LastName, Comments) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "SELECT i, 'Name ' || i, printf('%.500c', 'x') FROM n"));
        fixture::CloseDatabase();
        const QString bak = m_dir.filePath(QStringLiteral("Data/data_bak.mdb"));
        QFile::remove(bak);
        // The first compaction leaves a sound backup, whose hash is kept to compare later.
        QVERIFY(vlt::CompactDatabase(m_db));
        QCOMPARE(vlt::CheckShutdownCopy(m_db), vlt::ShutdownCopy::Sound);
        const QByteArray sound = FileHash(bak);
        QVERIFY(!sound.isEmpty());
        QVERIFY(vlt::OpenDatabase());
        // Deleting most clients frees enough pages that the next compaction is due.
        if (compactionDue)
            vlt::ExecuteSQL(QStringLiteral("DELETE FROM tbl_Clients WHERE ClientID > 800"));
        fixture::CloseDatabase();

        // A leaf page of the clients' rows that stay, zeroed.
        QList<qint64> leaves;
        {
            // The dbstat table lists the leaf pages of tbl_Clients. The connection is closed
            // before the file is written.
            auto conn = vlt::db::Connection::Open(m_db);
            auto rs = conn->OpenRecordset(QStringLiteral(
                "SELECT pageno FROM dbstat WHERE name='tbl_Clients' AND pagetype='leaf' ORDER BY pageno"));
            for (; !rs->EOF_(); rs->MoveNext())
                leaves << rs->Field(0).toInteger();
            conn->Close();
        }
        QVERIFY(leaves.size() > 100);
        const qint64 pageSize = 4096;
        {
            QFile f(m_db);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Page numbers count from 1, so page n starts at (n - 1) × 4096. The leaf a quarter of
            // the way into the list is zeroed.
            QVERIFY(f.seek((leaves.at(leaves.size() / 4) - 1) * pageSize));
            f.write(QByteArray(int(pageSize), '\0'));
        }
        const QByteArray damaged = FileHash(m_db);
        // The damaged file still opens, so the open alone does not find the damage.
        QVERIFY(vlt::OpenDatabase());
        fixture::CloseDatabase();

        fixture::Reports reports;
        bool found = false;
        // found tells whether the compaction itself found the damage.
        vlt::CompactDatabase(m_db, &found);
        // Neither the damaged file nor the sound backup changes, and no temporary file is left.
        QCOMPARE(FileHash(m_db), damaged);
        QCOMPARE(FileHash(bak), sound);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("Data/data_tmp.mdb"))));
        if (compactionDue) {
            QVERIFY(found);
        } else {
            QVERIFY(!found);
            QVERIFY(reports.entries.isEmpty());
            // Without a compaction only the copy is made, and the check at the next start finds it
            // damaged. ReportDamagedDatabase then makes the one report.
            QCOMPARE(vlt::CheckShutdownCopy(m_db), vlt::ShutdownCopy::Damaged);
            vlt::ReportDamagedDatabase(m_db);
        }
        QCOMPARE(FileHash(bak), sound);
        // Only data_bak.mdb is there, with no damaged copy left beside it under another name.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("Data"))).entryList({QStringLiteral("data_bak.mdb*")}),
                 QStringList{QStringLiteral("data_bak.mdb")});
        QCOMPARE(vlt::CheckShutdownCopy(m_db), vlt::ShutdownCopy::None);
        // Either way exactly one report is made, titled as damaged, and it names the sound
        // backup's path.
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(reports.entries.at(0).title, QStringLiteral("Datenbank beschädigt"));
        QVERIFY(reports.entries.at(0).message.contains(QDir::toNativeSeparators(bak)));
    }

    void compactKeepsOwnerGroupAndMode()
    {
        // A database in a folder its group shares, owned by another member.
        if (::geteuid() != 0)
            QSKIP("Giving a file another owner needs the superuser.");
        vlt::ExecuteSQL(QStringLiteral(
            "INSERT INTO tbl_Clients (ClientID, LastName, Comments) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "SELECT i, 'Name ' || i, printf('%.500c', 'x') FROM n"));
        vlt::ExecuteSQL(QStringLiteral("DELETE FROM tbl_Clients WHERE ClientID > 10"));
        fixture::CloseDatabase();
        const QByteArray path = QFile::encodeName(m_db);
        // Any ids other than the superuser's serve; only that they are kept matters.
        const uid_t owner = 4711;
        const gid_t group = 4712;
        QCOMPARE(::chown(path.constData(), owner, group), 0);
        QCOMPARE(::chmod(path.constData(), 0660), 0);
        const qint64 sizeBefore = QFileInfo(m_db).size();

        QVERIFY(vlt::CompactDatabase(m_db));
        QCOMPARE(vlt::CheckShutdownCopy(m_db), vlt::ShutdownCopy::Sound);

        QVERIFY(QFileInfo(m_db).size() < sizeBefore);
        // Both the compacted file and the backup keep owner, group and mode 0660.
        for (const QString &file : {m_db, m_dir.filePath(QStringLiteral("Data/data_bak.mdb"))}) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
            QCOMPARE(st.st_uid, owner);
            QCOMPARE(st.st_gid, group);
            QCOMPARE(st.st_mode & 07777, mode_t(0660));
        }
    }

    void compactKeepsDatabaseOnFailure_data()
    {
        QTest::addColumn<int>("step");   // a CompactStep, or -1 for another cause
        QTest::addColumn<QString>("cause");
        QTest::newRow("lock") << int(vlt::CompactStep::Lock) << QString();
        QTest::newRow("vacuum") << int(vlt::CompactStep::Vacuum) << QString();
        QTest::newRow("check") << int(vlt::CompactStep::Check) << QString();
        QTest::newRow("backup") << int(vlt::CompactStep::Backup) << QString();
        QTest::newRow("replace") << int(vlt::CompactStep::Replace) << QString();
        // Causes outside the steps: a lock held by another instance, a journal file beside the
        // database, the connection left open, and a path other than the database opened.
        QTest::newRow("another instance holds the lock") << -1 << QStringLiteral("instance");
        QTest::newRow("journal beside the database") << -1 << QStringLiteral("journal");
        QTest::newRow("connection still open") << -1 << QStringLiteral("open");
        QTest::newRow("not the opened file") << -1 << QStringLiteral("other");
    }
    void compactKeepsDatabaseOnFailure()
    {
        QFETCH(int, step);
        QFETCH(QString, cause);
        // A group row and the four remaining prefs are checked after reopening, to show the
        // content survived the failed compaction.
        vlt::ExecuteSQL(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (1, 'Stammtisch')"));
        vlt::ExecuteSQL(QStringLiteral("DELETE FROM tbl_Prefs WHERE PrefID > 4"));
        // Enough free pages that the compaction is due and every step runs.
        LeaveFreePages();
        // For "open" the connection stays open on purpose.
        if (cause != QLatin1String("open"))
            fixture::CloseDatabase();
        const QString folder = m_dir.filePath(QStringLiteral("Data/"));
        const QString bak = folder + QStringLiteral("data_bak.mdb");
        QFile::remove(bak);
        // Backup and its new copy are removed first, so anything found afterwards comes from this
        // compaction.
        QFile::remove(bak + QStringLiteral(".new"));
        QString target = m_db;
        if (cause == QLatin1String("other")) {
            // For "other" the compaction targets a fresh other.mdb instead of m_db.
            target = m_dir.filePath(QStringLiteral("other.mdb"));
            QVERIFY(fixture::MakeDatabase(target));
        }
        const QByteArray before = FileHash(target);
        std::unique_ptr<fixture::OtherInstance> other;
        if (cause == QLatin1String("instance")) {
            // An OtherInstance holds the database lock as another program would.
            other = std::make_unique<fixture::OtherInstance>(m_db);
            QVERIFY(other->fd >= 0);
        }
        const QString journal = m_db + QStringLiteral("-journal");
        if (cause == QLatin1String("journal")) {
            // An empty journal file beside the database.
            QFile j(journal);
            QVERIFY(j.open(QIODevice::WriteOnly));
        }
        QList<vlt::CompactStep> asked;
        if (step >= 0)
            vlt::SetCompactFaultHook([&](vlt::CompactStep s) {
                asked << s;
                return s != vlt::CompactStep(step);
            });

        QVERIFY(!vlt::CompactDatabase(target));

        // The journal and the other instance go before the checks, so the reopen below is not
        // blocked.
        QFile::remove(journal);
        other.reset();
        if (step >= 0)
            QCOMPARE(asked.last(), vlt::CompactStep(step));
        QCOMPARE(FileHash(target), before);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("data_tmp.mdb")));
        // The backup copy is written whole or not at all.
        if (QFileInfo::exists(bak + QStringLiteral(".new")))
            QCOMPARE(FileHash(bak + QStringLiteral(".new")), before);
        // No backup took the old place, and no partial copy is left.
        QVERIFY(!QFileInfo::exists(bak));
        QVERIFY(!QFileInfo::exists(bak + QStringLiteral(".new.part")));
        // Closed again (it stays open in the "open" row) before the reopen checks the content.
        fixture::CloseDatabase();
        QVERIFY(vlt::OpenDatabase());
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_Groups")), 1);
        QCOMPARE(vlt::CountRecords(QStringLiteral("tbl_Prefs")), 4);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
