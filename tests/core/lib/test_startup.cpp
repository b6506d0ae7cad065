// The start-up initialisation and the start of the icon layout tool, on a
// program folder of its own with the delivered schema and language files.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/app/languagetext.h"
#include "core/lib/accounts.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/waitfixture.h"


#include <memory>

using namespace vlt;

namespace {

struct Fatal
{
    FatalBox box;
    QString title;
    QString message;
};

QString LanguageText(const QString &language, int number)
{
    return LanguageFileText(QStringLiteral(VLT_SOURCE_DIR "/language/") + language + QStringLiteral(".language"),
                            number);
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Scalar(const QString &sql)
{
    auto rs = G().DbConnection->OpenRecordset(sql);
    return rs->EOF_() ? QString() : rs->Field(0).toText();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QList<Fatal> m_fatal;
    QList<QStringList> m_started;

    QString DbFile() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }

    // Runs SQL on the database file before the program opens it.
    bool Prepare(const QByteArray &sql) { return fixture::RunSql(DbFile(), sql); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir root(m_dir.path());
        QVERIFY(root.removeRecursively());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Data"))));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("language"))));
        for (const char *name : {"Deutsch", "English"})
            QVERIFY(QFile::copy(QStringLiteral(VLT_SOURCE_DIR "/language/%1.language").arg(QLatin1String(name)),
                                m_dir.filePath(QStringLiteral("language/%1.language").arg(QLatin1String(name)))));
        QVERIFY(fixture::MakeDatabase(DbFile()));
        SetProgramFolder(m_dir.path());
        SetPasswordCost(PasswordCost::Cheap);
        ClearTexts();
        m_fatal.clear();
        m_started.clear();
        SetFatalMessageHandler([this](FatalBox box, const QString &title, const QString &message) {
            m_fatal.append({box, title, message});
        });
        SetProcessStarter([this](const QString &program, const QStringList &arguments) {
            m_started.append(QStringList{program} + arguments);
            return true;
        });
        SetWaitingProcessStarter([this](const QString &program, const QStringList &arguments, int waitMs) {
            m_started.append(QStringList{program} + arguments + QStringList{QStringLiteral("wait %1").arg(waitMs)});
            return true;
        });
    }

    void cleanup()
    {
        fixture::CloseDatabase();
        ReleaseDatabaseLock();
        SetFatalMessageHandler({});
        SetProcessStarter({});
        SetWaitingProcessStarter({});
        SetProgramFolder(QString());
    }

    // A whole start on the delivered rows: the globals the start sets, the
    // language list, the lookup rows in the language of the settings row.
    void startSteps()
    {
        QVERIFY(Prepare("UPDATE tbl_Settings SET LanguageFile='English'; UPDATE tbl_States SET StateText='old';"));
        G().AppClosing = true;
        QCOMPARE(RunStartSteps(), int(StartupOK));
        QVERIFY(m_fatal.isEmpty());
        QCOMPARE(G().SelectedDate, Today());
        QVERIFY(!G().AppClosing);
        QCOMPARE(QDir::cleanPath(G().SettingsFilePath), QDir::cleanPath(m_dir.filePath(QStringLiteral("Data/vorlanta.ini"))));
        QCOMPARE(G().LanguageName, QStringLiteral("English"));
        QCOMPARE(G().CurrentUserName, LanguageText(QStringLiteral("English"), 6));
        QCOMPARE(Scalar(QStringLiteral("SELECT StateText FROM tbl_States WHERE StateID=1")),
                 LanguageText(QStringLiteral("English"), 22));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_Languages")), QStringLiteral("2"));
        QCOMPARE(Scalar(QStringLiteral("SELECT LanguageName FROM tbl_Languages WHERE LanguageID=1")),
                 QStringLiteral("Deutsch"));
        QVERIFY(m_started.isEmpty());
    }

    // A file made before the length index gets it at the start; the
    // reservations stay as they were.
    void olderFileGetsTheLengthIndex()
    {
        QVERIFY(Prepare("DROP INDEX ix_Reservations_Length;"));
        fixture::UseDatabase(DbFile());
        const QString index = QStringLiteral(
            "SELECT Count(*) FROM sqlite_master WHERE type='index' AND name='ix_Reservations_Length'");
        QCOMPARE(Scalar(index), QStringLiteral("0"));
        QVERIFY(InitApplication());
        QCOMPARE(Scalar(index), QStringLiteral("1"));
        QVERIFY(m_fatal.isEmpty());
    }

    // A file of an earlier version, without the search index, gets it at the
    // start, which tells how far it has come, from none of the reservations
    // to all of them; a start that has nothing of the kind to do tells nothing.
    void olderFileTellsTheIndexBuild_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("without the index") << true;
        QTest::newRow("with the index") << false;
    }
    void olderFileTellsTheIndexBuild()
    {
        QFETCH(bool, older);
        QVERIFY(Prepare("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                        "INSERT INTO tbl_Reservations (ReservationID, ListClient, BeginDate, EndDate, Active) "
                        "SELECT i * 3, 'Kunde ' || i, 45000 + i, 45000.1 + i, 1 FROM n;"));
        if (!older) {
            QCOMPARE(RunStartSteps(), int(StartupOK));
            fixture::CloseDatabase();
            ReleaseDatabaseLock();
        }
        QList<QPair<qint64, qint64>> told;
        SetStartProgressHandler([&told](qint64 done, qint64 total) { told.append({done, total}); });
        const int started = RunStartSteps();
        SetStartProgressHandler({});
        QCOMPARE(started, int(StartupOK));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearch")), QStringLiteral("3000"));
        if (!older) {
            QVERIFY(told.isEmpty());
            return;
        }
        // Shown before they are counted, then from none to all of them.
        QVERIFY(told.size() > 10);
        QCOMPARE(told.at(0), qMakePair(qint64(0), qint64(-1)));
        QCOMPARE(told.at(1), qMakePair(qint64(0), qint64(3000)));
        QCOMPARE(told.last(), qMakePair(qint64(3000), qint64(3000)));
        for (qsizetype i = 2; i < told.size(); ++i)
            QVERIFY(told[i].first >= told[i - 1].first && told[i].second == 3000);
    }

    // A language file named with an apostrophe reaches the language list whole.
    void languageNameWithQuote()
    {
        QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("language/English.language")),
                            m_dir.filePath(QStringLiteral("language/O'Hara.language"))));
        fixture::UseDatabase(DbFile());
        QVERIFY(InitApplication());
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_Languages WHERE LanguageName='O''Hara'")),
                 QStringLiteral("1"));
        QCOMPARE(Scalar(QStringLiteral("SELECT Max(LanguageID) FROM tbl_Languages")), QStringLiteral("3"));
    }

    // A restore runs InitApplication again: cached closed-day answers of the
    // old data must not survive it.
    void closedDayCachesReset()
    {
        fixture::UseDatabase(DbFile());
        G().ClosedDays.insert(QStringLiteral("24.12.2026"), true);
        G().ClosedDayTexts.insert(QStringLiteral("24.12.2026"), QStringLiteral("Heiligabend"));
        QVERIFY(InitApplication());
        QVERIFY(G().ClosedDays.isEmpty());
        QVERIFY(G().ClosedDayTexts.isEmpty());
    }

    // Neither the chosen language nor Deutsch has a file: the error dialog,
    // and the start ends with its code.
    void noLanguageFile()
    {
        QVERIFY(Prepare("UPDATE tbl_Settings SET LanguageFile='English';"));
        for (const char *name : {"Deutsch", "English"})
            QVERIFY(QFile::remove(m_dir.filePath(QStringLiteral("language/%1.language").arg(QLatin1String(name)))));
        QCOMPARE(RunStartSteps(), int(ExitLanguageMissing));
        QCOMPARE(m_fatal.size(), 1);
        QCOMPARE(m_fatal[0].box, FatalBox::ErrorDialog);
        QCOMPARE(m_fatal[0].title, QStringLiteral("Fehler"));
        QVERIFY(m_fatal[0].message.startsWith(QStringLiteral("Keine Sprachdatei gefunden!")));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_Languages")), QStringLiteral("0"));
    }

    // A settings row with Nulls raises in LoadSettings after the language is
    // loaded; the steps after it still run.
    void settingsWithNulls()
    {
        QVERIFY(Prepare("UPDATE tbl_Settings SET LanguageFile='English', DurationFX=NULL, TimegridFX=NULL, ResvAutoDeleteFX=NULL;"
                "DELETE FROM tbl_Users; UPDATE tbl_Venues SET Active=1;"));
        fixture::UseDatabase(DbFile());
        fixture::Reports reports;
        QVERIFY(InitApplication());
        QVERIFY(m_fatal.isEmpty());
        QCOMPARE(GetText(22), LanguageText(QStringLiteral("English"), 22));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_Users WHERE UserTypeFX=1")), QStringLiteral("1"));
        QCOMPARE(Scalar(QStringLiteral("SELECT StateText FROM tbl_States WHERE StateID=1")),
                 LanguageText(QStringLiteral("English"), 22));
        QCOMPARE(G().CurrentVenueID, 0);
        QVERIFY(reports.entries.isEmpty());
    }

    void currentVenue_data()
    {
        QTest::addColumn<QByteArray>("venues");
        QTest::addColumn<int>("text");
        QTest::newRow("none active") << QByteArray("UPDATE tbl_Venues SET Active=0;") << 2;
        QTest::newRow("no venue") << QByteArray("DELETE FROM tbl_Venues;") << 2;
        QTest::newRow("one active") << QByteArray("DELETE FROM tbl_Venues; INSERT INTO tbl_Venues (VenueID, "
                                                  "VenueText, Active) VALUES (5, 'Saal', 1);")
                                    << 1;
    }
    void currentVenue()
    {
        QFETCH(QByteArray, venues);
        QFETCH(int, text);
        QVERIFY(Prepare(venues));
        fixture::UseDatabase(DbFile());
        G().CurrentVenueID = 9;
        QVERIFY(InitApplication());
        QCOMPARE(G().CurrentVenueID, 0);
        QCOMPARE(G().CurrentVenueText, LanguageText(QStringLiteral("Deutsch"), text));
    }

    // A lookup row that can't be written rolls the whole rewrite back, with one report.
    void lookupRowsAllOrNothing()
    {
        QVERIFY(Prepare("UPDATE tbl_States SET StateText='before';"
                "DROP TABLE tbl_Durations;"
                "CREATE TABLE tbl_Durations (DurationID INTEGER PRIMARY KEY, DurationText TEXT,"
                " Minutes INTEGER CHECK (Minutes < 0));"));
        fixture::UseDatabase(DbFile());
        fixture::Reports reports;
        QVERIFY(InitApplication());
        QCOMPARE(reports.entries.size(), 1);
        QVERIFY(reports.entries[0].isError);
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_States WHERE StateText='before'")),
                 QStringLiteral("4"));
    }

    void lockAtStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("starts");
        // Before the settings are read the start can't know whether user
        // management is on: it ends, with the busy message alone.
        QTest::newRow("opening hours") << QStringLiteral("opening hours") << false;
        QTest::newRow("settings") << QStringLiteral("settings") << false;
        // After them every step is tidy: the start goes on.
        QTest::newRow("default account") << QStringLiteral("default account") << true;
        QTest::newRow("current venue") << QStringLiteral("current venue") << true;
        QTest::newRow("search index") << QStringLiteral("search index") << true;
    }

    // Another workstation takes the file alone just before a step of the
    // start, with the real allowance: the start never runs with user
    // management off when the file has it on, waits no longer than one
    // allowance in all, and shows no box of its tidy steps. (The steps read
    // under one lock, which another workstation can't pass; on this fixture's
    // file the opening hours are written first, which ends that lock, so the
    // later rows can take the file.)
    void lockAtStep()
    {
        QFETCH(QString, step);
        QFETCH(bool, starts);
        QVERIFY(Prepare("UPDATE tbl_Settings SET UseUserManagement=1, LanguageFile='English';"));
        std::shared_ptr<db::Connection> other;
        SetStartStepObserver([&](const QString &name) {
            if (name == step && !other) {
                other = db::Connection::Open(DbFile());
                other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
            }
        });
        G().UseUserManagement = false;
        fixture::Reports reports;
        const fixture::WaitSpan waits;
        const int result = RunStartSteps();
        SetStartStepObserver({});
        QVERIFY(other);
        other->Execute(QStringLiteral("ROLLBACK"));

        QVERIFY2(waits.WithinAllowance(db::ActionDeadline::DefaultBoundMs), qPrintable(waits.Describe()));
        QVERIFY2(reports.entries.isEmpty(), qPrintable(reports.entries.value(0).message));
        if (starts) {
            QCOMPARE(result, int(StartupOK));
            QVERIFY(m_fatal.isEmpty());
            QVERIFY(G().UseUserManagement);
            QCOMPARE(G().LanguageName, QStringLiteral("English"));
        } else {
            QCOMPARE(result, int(ExitDatabaseError));
            QCOMPARE(m_fatal.size(), 1);
            QCOMPARE(m_fatal[0].box, FatalBox::System);
            QCOMPARE(m_fatal[0].title, GetText(1203));
            QVERIFY2(m_fatal[0].message.contains(QStringLiteral("database is locked")), qPrintable(m_fatal[0].message));
            // The program ends: it holds the file no longer.
            QVERIFY(!G().DbConnection);
        }
    }

    // The start could not read whether a venue is active: all venues stand
    // in, and the first listing reads it again.
    void currentVenueReadAgain()
    {
        QVERIFY(Prepare("UPDATE tbl_Venues SET Active=0;"));
        std::shared_ptr<db::Connection> other;
        SetStartStepObserver([&](const QString &name) {
            if (name == QLatin1String("current venue")) {
                other = db::Connection::Open(DbFile());
                other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
            } else if (name == QLatin1String("lookup rows")) {
                other->Execute(QStringLiteral("ROLLBACK"));
            }
        });
        QCOMPARE(RunStartSteps(), int(StartupOK));
        SetStartStepObserver({});
        QCOMPARE(G().CurrentVenueID, 0);
        QCOMPARE(G().CurrentVenueText, GetText(1));
        ReadCurrentVenueAgain();
        QCOMPARE(G().CurrentVenueText, GetText(2));
    }

    // A start on a file the last start brought up to date writes nothing:
    // it needs no write lock another workstation may hold.
    void startWritesNothingUnchanged()
    {
        QCOMPARE(RunStartSteps(), int(StartupOK));
        fixture::CloseDatabase();
        ReleaseDatabaseLock();
        const QByteArray before = FileBytes(DbFile());
        QCOMPARE(RunStartSteps(), int(StartupOK));
        fixture::CloseDatabase();
        QCOMPARE(FileBytes(DbFile()), before);
    }

    // Beside another workstation that saves non-stop each lock taken waits
    // for a gap between its commits: a start on a file the last start
    // brought up to date reads everything of its steps under one lock.
    void startStepsReadUnderOneLock()
    {
        QCOMPARE(RunStartSteps(), int(StartupOK));
        fixture::CloseDatabase();
        ReleaseDatabaseLock();
        std::unique_ptr<fixture::LockCounter> locks;
        SetStartStepObserver([&](const QString &name) {
            // The steps' snapshot begins before the first of them.
            if (name == QLatin1String("closed days"))
                locks = std::make_unique<fixture::LockCounter>(G().DbConnection);
        });
        const int result = RunStartSteps();
        SetStartStepObserver({});
        QCOMPARE(result, int(StartupOK));
        QVERIFY(locks);
        QVERIFY2(locks->Alone().isEmpty(), qPrintable(locks->Alone().join(QLatin1Char('\n'))));
        QCOMPARE(locks->Locks(), 1);
        locks.reset();
    }

    void iconTool_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QStringList>("arguments");
        // The save is awaited (the screen mode changes after it), the restore not.
        QTest::newRow("save") << true << QStringList{"/s", "wait 5000"};
        QTest::newRow("restore") << false << QStringList{"/r"};
    }
    void iconTool()
    {
        QFETCH(bool, save);
        QFETCH(QStringList, arguments);
        save ? SaveDesktopIcons() : RestoreDesktopIcons();
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_started[0], QStringList{QDir(m_dir.path()).filePath(QStringLiteral("Tools/Layvault"))} + arguments);
    }

    // Without the tool the real start fails quietly.
    void iconToolMissing()
    {
        SetProcessStarter({});
        SetWaitingProcessStarter({});
        fixture::Reports reports;
        SaveDesktopIcons();
        RestoreDesktopIcons();
        QVERIFY(reports.entries.isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("Tools"))));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
