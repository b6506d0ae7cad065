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
#include "core/lib/reportfixture.h"
#include "core/lib/schemafixture.h"
#include "core/lib/startup.h"
#include "core/lib/searchindex.h"
#include "core/lib/texts.h"
#include "core/lib/upkeep.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/base/filefixture.h"
#include "platform/base/smalldisk.h"
#include "platform/db/waitfixture.h"


#include <cerrno>
#include <cstring>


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

    bool m_ownMounts = false;
    QTemporaryDir m_dir;
    QList<Fatal> m_fatal;
    QList<QStringList> m_started;

    QString DbFile() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }

    // Runs SQL on the database file before the program opens it.
    bool Prepare(const QByteArray &sql) { return fixture::RunSql(DbFile(), sql); }

public:
    explicit TestStartup(bool ownMounts) : m_ownMounts(ownMounts) {}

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
        QCOMPARE(InitApplication(), int(StartupOK));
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
        SetStartProgressHandler([&told](SearchIndexWork work, qint64 done, qint64 total) {
            QCOMPARE(work, SearchIndexWork::Build);
            told.append({done, total});
        });
        SetSearchIndexPartRows(100);
        const int started = RunStartSteps();
        SetSearchIndexPartRows(0);
        SetStartProgressHandler({});
        QCOMPARE(started, int(StartupOK));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearch")), QStringLiteral("3000"));
        if (!older) {
            QVERIFY(told.isEmpty());
            return;
        }
        // Shown before they are counted, then from none to all of them.
        QVERIFY(told.size() > 30);
        QCOMPARE(told.at(0), qMakePair(qint64(0), qint64(-1)));
        QCOMPARE(told.at(1), qMakePair(qint64(0), qint64(3000)));
        QCOMPARE(told.last(), qMakePair(qint64(3000), qint64(3000)));
        for (qsizetype i = 2; i < told.size(); ++i)
            QVERIFY(told[i].first >= told[i - 1].first && told[i].second == 3000);
    }

    // After many reservations were saved or deleted (200,000 keys noted, as
    // the shutdown's auto-delete leaves them) the start's catch-up tells its
    // progress before its first write, so the window shows before anything
    // of it is done and the screen is never empty; it takes them in part by
    // part, told from none to all of them.
    void manyNotedKeysToldFirst()
    {
        constexpr qint64 kNoted = 200000;
        QVERIFY(Prepare("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                        "INSERT INTO tbl_Reservations (ReservationID, ListClient, BeginDate, EndDate, Active) "
                        "SELECT i, 'Kunde ' || i, 45000 + i, 45000.1 + i, 1 FROM n;"));
        QCOMPARE(RunStartSteps(), int(StartupOK));
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Reservations"));
        fixture::CloseDatabase();
        ReleaseDatabaseLock();

        // The writes to the index's tables, by the order of the statements.
        QStringList writes;
        bool observing = false;
        SetStartStepObserver([&](const QString &name) {
            if (name == QLatin1String("search index") && !observing) {
                observing = true;
                G().DbConnection->SetStatementObserver([&writes](const db::Connection::StatementReport &report) {
                    if (report.sql.startsWith(QLatin1String("BEGIN IMMEDIATE"))
                        || (report.sql.contains(QLatin1String("tbl_ReservationsSearch"))
                            && !report.sql.startsWith(QLatin1String("SELECT"))))
                        writes << report.sql;
                });
            }
        });
        QList<QPair<qint64, qint64>> told;
        qsizetype writesBeforeWindow = -1;
        SetStartProgressHandler([&](SearchIndexWork work, qint64 done, qint64 total) {
            QCOMPARE(work, SearchIndexWork::CatchUp);
            if (told.isEmpty())
                writesBeforeWindow = writes.size();
            told.append({done, total});
        });
        const int started = RunStartSteps();
        SetStartProgressHandler({});
        SetStartStepObserver({});
        if (G().DbConnection)
            G().DbConnection->SetStatementObserver({});
        QCOMPARE(started, int(StartupOK));
        QCOMPARE(writesBeforeWindow, qsizetype(0));
        QVERIFY(writes.size() > 10);
        QCOMPARE(told.at(0), qMakePair(qint64(0), qint64(-1)));
        QCOMPARE(told.at(1), qMakePair(qint64(0), kNoted));
        QCOMPARE(told.last(), qMakePair(kNoted, kNoted));
        QVERIFY(told.size() > 10);
        for (qsizetype i = 3; i < told.size(); ++i)
            QVERIFY(told[i].first > told[i - 1].first);
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearchPending")), QStringLiteral("0"));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearch")), QStringLiteral("0"));
    }

    void indexLaterInTheSameRun_data()
    {
        QTest::addColumn<int>("lockedAfter");   // the build's reports before the lock is taken
        QTest::newRow("another workstation writes as the build begins") << 0;
        QTest::newRow("another workstation writes in the middle of the build") << 5;
    }

    // A file of an earlier version beside another workstation's write at
    // the start: the start goes on without its index (or with part of it),
    // the index is due, and the quiet moments of the same run build it part
    // by part; every search finds through it exactly what a plain search
    // finds, throughout.
    void indexLaterInTheSameRun()
    {
        QFETCH(int, lockedAfter);
        QVERIFY(Prepare("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                        "INSERT INTO tbl_Reservations (ReservationID, ListClient, ListState, Prefs, BeginDate, "
                        "EndDate, Active) SELECT i * 2, 'Kunde ' || (i % 97) || CASE i % 3 WHEN 0 THEN ' Müller' "
                        "ELSE ' Berg' END, 'reserviert', 'Fenster ' || (i % 11), 45000 + i, 45000.1 + i, 1 FROM n;"));
        ResetUpkeep();
        std::unique_ptr<fixture::OtherWorkstation> other;
        SetStartStepObserver([&](const QString &name) {
            if (name == QLatin1String("search index") && lockedAfter == 0)
                other = std::make_unique<fixture::OtherWorkstation>(DbFile(), false);
        });
        int reports = 0;
        SetStartProgressHandler([&](SearchIndexWork, qint64, qint64) {
            if (++reports == lockedAfter)
                other = std::make_unique<fixture::OtherWorkstation>(DbFile(), false);
        });
        SetSearchIndexPartRows(100);
        const int started = RunStartSteps();
        SetStartProgressHandler({});
        SetStartStepObserver({});
        QCOMPARE(started, int(StartupOK));
        QVERIFY(other);
        QVERIFY(m_fatal.isEmpty());
        QVERIFY(UpkeepDue(UpkeepJob::SearchIndex));
        QVERIFY(SearchIndexDue(*G().DbConnection));
        QCOMPARE(HasSearchIndex(*G().DbConnection), lockedAfter > 0);

        const QStringList terms = {QStringLiteral("Müller"), QStringLiteral("Kunde 5"), QStringLiteral("berg fenster"),
                                   QStringLiteral("reserviert"), QStringLiteral("xyz")};
        const auto exact = [&terms] {
            for (const QString &term : terms) {
                const auto keys = [](const QString &condition) {
                    QStringList found;
                    auto rs = OpenRecordsetAndOr(QStringLiteral("SELECT ReservationID FROM qry_ReservationsAll WHERE ")
                                                 + condition + QStringLiteral(" ORDER BY ReservationID"));
                    for (; rs && !rs->EOF_(); rs->MoveNext())
                        found << rs->Field(0).toText();
                    return rs ? found.join(QLatin1Char(',')) : QStringLiteral("<failed>");
                };
                const QString plain = keys(ReservationSearchCondition(term, false));
                if (plain == QLatin1String("<failed>") || keys(ReservationSearchCondition(term)) != plain)
                    return term;
            }
            return QString();
        };
        QCOMPARE(exact(), QString());
        // Quiet moments while the other workstation still writes find no turn.
        QCOMPARE(RunUpkeep(), UpkeepLeft::NoTurn);
        other.reset();
        int parts = 0;
        for (UpkeepLeft left = RunUpkeep(); ; left = ContinueUpkeep()) {
            ++parts;
            QCOMPARE(exact(), QString());
            if (left != UpkeepLeft::More) {
                QCOMPARE(left, UpkeepLeft::Nothing);
                break;
            }
        }
        SetSearchIndexPartRows(0);
        QVERIFY(parts > 5);
        QVERIFY(!UpkeepDue(UpkeepJob::SearchIndex));
        QVERIFY(!SearchIndexDue(*G().DbConnection));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearch")), QStringLiteral("2000"));
    }

    void indexKeepsHalfTheAllowance_data()
    {
        QTest::addColumn<bool>("held");   // another workstation holds the file through two steps
        QTest::addColumn<bool>("built");
        QTest::newRow("the allowance untouched") << false << true;
        QTest::newRow("the allowance used up before") << true << false;
    }

    // The start's index work leaves half of the start's allowance of waiting
    // to what comes after it (the main window's load and first page): after
    // a start that waited that long for another workstation, the index is
    // left to the quiet moments.
    void indexKeepsHalfTheAllowance()
    {
        QFETCH(bool, held);
        QFETCH(bool, built);
        QVERIFY(Prepare("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                        "INSERT INTO tbl_Reservations (ReservationID, ListClient, Active) SELECT i, 'Gast ' || i, 1 "
                        "FROM n;"));
        ResetUpkeep();
        std::shared_ptr<db::Connection> other;
        SetStartStepObserver([&](const QString &name) {
            if (name == QLatin1String("current venue") && held) {
                other = db::Connection::Open(DbFile());
                other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
            } else if (name == QLatin1String("guest information") && other) {
                other->Execute(QStringLiteral("ROLLBACK"));
                other.reset();
            }
        });
        db::ActionDeadline::SetBound(600);
        const int started = RunStartSteps();
        db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
        SetStartStepObserver({});
        QCOMPARE(started, int(StartupOK));
        QVERIFY(!other);
        QCOMPARE(HasSearchIndex(*G().DbConnection), built);
        QCOMPARE(UpkeepDue(UpkeepJob::SearchIndex), !built);
    }

    // A language file named with an apostrophe reaches the language list whole.
    void languageNameWithQuote()
    {
        QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("language/English.language")),
                            m_dir.filePath(QStringLiteral("language/O'Hara.language"))));
        fixture::UseDatabase(DbFile());
        QCOMPARE(InitApplication(), int(StartupOK));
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
        QCOMPARE(InitApplication(), int(StartupOK));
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
        QCOMPARE(InitApplication(), int(StartupOK));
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
        QCOMPARE(InitApplication(), int(StartupOK));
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
        QCOMPARE(InitApplication(), int(StartupOK));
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

    // The first start of a file on a full disk, in the user's language: the
    // language the settings choose, or the one the override file names (whose
    // store the full disk refuses too, so the file stays). One message says
    // what is wrong and what the user can do; the database's own words stand
    // on the detail line alone. With room made, the next start stores the
    // language and tells nothing.
    void firstStartOnFullDisk_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("override");
        QTest::newRow("Deutsch") << "Deutsch" << false;
        QTest::newRow("English, chosen at installation") << "English" << true;
    }
    void firstStartOnFullDisk()
    {
        QFETCH(QString, language);
        QFETCH(bool, override);
        if (!m_ownMounts)
            QSKIP("The system lets this test have no disk of its own.");
        const QString data = m_dir.filePath(QStringLiteral("Data"));
        const QByteArray file = fixture::ReadFile(DbFile());
        QVERIFY(file != "<missing>");
        QVERIFY(fixture::MountSmallDisk(data, 16 << 20));
        const auto unmount = qScopeGuard([&data] { fixture::UnmountSmallDisk(data); });
        QVERIFY(fixture::WriteFile(DbFile(), file));
        const QString languageFile = m_dir.filePath(QStringLiteral("Data/Language.ini"));
        if (override)
            QVERIFY(fixture::WriteFile(languageFile, language.toUtf8() + "\r\n"));
        QVERIFY(fixture::ResizeSmallDisk(data, fixture::SmallDiskUsed(data)));

        fixture::Reports reports;
        QCOMPARE(RunStartSteps(), int(StartupOK));
        QVERIFY(m_fatal.isEmpty());
        QCOMPARE(G().LanguageName, language);
        QCOMPARE(reports.entries.size(), 1);
        const auto &told = reports.entries[0];
        QVERIFY(told.isError);
        QCOMPARE(told.title, LanguageText(language, 1660));
        const QString detail = LanguageText(language, 1166).replace(QStringLiteral("@1"),
                                                                     QStringLiteral("database or disk is full"));
        const QString path = QDir::toNativeSeparators(G().DbPath);
        QCOMPARE(told.message, LanguageText(language, 1661)
                                   .replace(QStringLiteral("@1"), path)
                                   .replace(QStringLiteral("@2"), detail)
                                   .replace(QStringLiteral("/n"), QStringLiteral("\r\n")));
        QCOMPARE(told.message.count(QStringLiteral("disk is full")), 1);
        QCOMPARE(QFile::exists(languageFile), override);
        fixture::CloseDatabase();
        ReleaseDatabaseLock();

        QVERIFY(fixture::ResizeSmallDisk(data, 16 << 20));
        fixture::Reports again;
        QCOMPARE(RunStartSteps(), int(StartupOK));
        QVERIFY(again.entries.isEmpty());
        QCOMPARE(G().LanguageName, language);
        QCOMPARE(Scalar(QStringLiteral("SELECT LanguageFile FROM tbl_Settings")), language);
        QVERIFY(!QFile::exists(languageFile));
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_Languages")), QStringLiteral("2"));
        fixture::CloseDatabase();
        ReleaseDatabaseLock();
    }

    // The disk is full when a start builds the index of an earlier
    // version's file: the start goes on without a word and leaves the full
    // disk to be told once, by the main window; when the start's own writes
    // (an installation's language) found no room too, their message tells
    // it, and nothing is left. Searches stay exact; once there is room the
    // quiet moments build the index.
    void fullDiskDuringTheStartsBuild_data()
    {
        QTest::addColumn<bool>("languageChosen");   // Data/Language.ini, stored by the start
        QTest::newRow("the index's build alone") << false;
        QTest::newRow("the language's store too") << true;
    }
    void fullDiskDuringTheStartsBuild()
    {
        QFETCH(bool, languageChosen);
        if (!m_ownMounts)
            QSKIP("The system lets this test have no disk of its own.");
        const QString data = m_dir.filePath(QStringLiteral("Data"));
        const QByteArray file = fixture::ReadFile(DbFile());
        QVERIFY(fixture::MountSmallDisk(data, 16 << 20));
        const auto unmount = qScopeGuard([&data] { fixture::UnmountSmallDisk(data); });
        QVERIFY(fixture::WriteFile(DbFile(), file));
        QCOMPARE(RunStartSteps(), int(StartupOK));
        fixture::WithoutIndex(3000);
        fixture::CloseDatabase();
        ReleaseDatabaseLock();
        if (languageChosen)
            QVERIFY(fixture::WriteFile(m_dir.filePath(QStringLiteral("Data/Language.ini")), "English\r\n"));
        QVERIFY(fixture::ResizeSmallDisk(data, fixture::SmallDiskUsed(data)));

        fixture::Reports reports;
        ResetUpkeep();
        SetSearchIndexPartRows(500);
        QCOMPARE(RunStartSteps(), int(StartupOK));
        QVERIFY(m_fatal.isEmpty());
        QVERIFY(UpkeepDue(UpkeepJob::SearchIndex));
        if (languageChosen) {
            QCOMPARE(reports.entries.size(), 1);
            QCOMPARE(reports.entries[0].title, GetText(1660));
            QVERIFY(!UpkeepNoticeWaiting());
        } else {
            QVERIFY(reports.entries.isEmpty());
            QVERIFY(UpkeepNoticeWaiting());
            const UpkeepNotice notice = TakeUpkeepNotice();
            QCOMPARE(notice.title, GetText(1740));
            QCOMPARE(notice.message.count(QStringLiteral("disk is full")), 1);
        }
        const QString term = QStringLiteral("Gast 2345");
        QCOMPARE(fixture::SearchKeys(ReservationSearchCondition(term)),
                 fixture::SearchKeys(ReservationSearchCondition(term, false)));
        // Still full at a quiet moment: nothing more to tell.
        QCOMPARE(RunUpkeep(), UpkeepLeft::Due);
        QVERIFY(TakeUpkeepNotice().IsEmpty());

        QVERIFY(fixture::ResizeSmallDisk(data, 64 << 20));
        for (UpkeepLeft left = RunUpkeep(); left != UpkeepLeft::Nothing; left = ContinueUpkeep())
            QVERIFY(left == UpkeepLeft::More);
        SetSearchIndexPartRows(0);
        QVERIFY(!SearchIndexDue(*G().DbConnection));
        QCOMPARE(fixture::SearchKeys(ReservationSearchCondition(term)),
                 fixture::SearchKeys(ReservationSearchCondition(term, false)));
        QVERIFY(!UpkeepNoticeWaiting());
        QCOMPARE(reports.entries.size(), languageChosen ? 1 : 0);
        fixture::CloseDatabase();
        ReleaseDatabaseLock();
    }

    // A disk so full that not even an empty file finds room (its inodes
    // used up): the open can't make the program's lock file, or its check
    // that the folder takes files fails. The start ends, saying that the
    // disk has no room and what to do, never that it lacks rights.
    void startWithoutRoomForAFile_data()
    {
        QTest::addColumn<bool>("lockFileThere");
        QTest::newRow("first start") << false;
        QTest::newRow("lock file there") << true;
    }
    void startWithoutRoomForAFile()
    {
        QFETCH(bool, lockFileThere);
        if (!m_ownMounts)
            QSKIP("The system lets this test have no disk of its own.");
        const QString data = m_dir.filePath(QStringLiteral("Data"));
        const QByteArray file = fixture::ReadFile(DbFile());
        QVERIFY(file != "<missing>");
        // Room enough, but for few files.
        QVERIFY(fixture::MountSmallDisk(data, 16 << 20, 64));
        const auto unmount = qScopeGuard([&data] { fixture::UnmountSmallDisk(data); });
        QVERIFY(fixture::WriteFile(DbFile(), file));
        if (lockFileThere)
            QVERIFY(fixture::WriteFile(DbFile() + QStringLiteral(".lock"), QByteArray()));
        for (int i = 0; fixture::WriteFile(data + QStringLiteral("/fill-%1").arg(i), QByteArray()); ++i)
            QVERIFY(i < 100);

        QCOMPARE(RunStartSteps(), int(ExitDatabaseError));
        QCOMPARE(m_fatal.size(), 1);
        QCOMPARE(m_fatal[0].box, FatalBox::System);
        QCOMPARE(m_fatal[0].title, GetText(1206));
        const QString detail = GetText(1166, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(m_fatal[0].message, GetText(1666, QDir::toNativeSeparators(DbFile()), detail));
        QVERIFY(!G().DbConnection);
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

int main(int argc, char *argv[])
{
    // While the process has one thread.
    const bool ownMounts = fixture::EnterOwnMounts();
    QCoreApplication app(argc, argv);
    TestStartup test(ownMounts);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_startup.moc"
