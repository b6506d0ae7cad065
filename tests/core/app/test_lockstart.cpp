// The program's start while another workstation holds the database file
// alone (BEGIN EXCLUSIVE), with the real allowance: the start steps, the main
// window's load and its first page wait for the lock no longer than one
// allowance in all. A lock that came before the settings were read ends the
// start with the busy message; one that came after gives the window, whose
// page says what it could not read and reads it at its next refresh. A start
// on a file that is up to date writes nothing.
#include "programfixture.h"
#include "core/lib/schemafixture.h"
#include "platform/db/waitfixture.h"

#include "core/app/program.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/settings.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/mainwindow.h"
#include "output/backup/backupfile.h"
#include "output/ui/backupdialogs.h"
#include "platform/base/progpath.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/reservationlist.h"
#include "reservations/timebar.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace vlt;

namespace {

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main line(s) of a notice, without its detail line.
QString MainLines(const QString &notice)
{
    return notice.section(QLatin1Char('\n'), 0, -2);
}

} // namespace

class LockStartTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<DialogSeam> m_dialogs;
    QList<QPair<QString, QString>> m_fatal;   // title, message
    int m_waits = 0;
    QList<int> m_ended;   // the exit codes the program ended with
    std::shared_ptr<db::Connection> m_other;
    QString m_lockAt;

    QString DbFile() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }

    // Another workstation takes the file alone just before the step m_lockAt.
    void LockAtStep()
    {
        SetStartStepObserver([this](const QString &step) {
            if (step == m_lockAt && !m_other) {
                m_other = db::Connection::Open(DbFile());
                m_other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
            }
        });
    }
    void Unlock()
    {
        SetStartStepObserver({});
        if (m_other)
            m_other->Execute(QStringLiteral("ROLLBACK"));
        m_other.reset();
    }

    // A start as the program's entry makes it, with the waits for the lock
    // it made, as the deadline counted them.
    struct Start
    {
        int result = -1;
        fixture::WaitSpan waits;
    };
    Start TimedStart()
    {
        m_waits = 0;
        m_fatal.clear();
        Start start;
        start.result = StartProgram();
        qInfo("start: %s", qPrintable(start.waits.Describe()));
        return start;
    }
    // The start waited for the lock, through one allowance in all.
    static bool WaitedOneAllowance(const Start &start)
    {
        return start.waits.Waits() > 0 && start.waits.UsedUp(db::ActionDeadline::Bound())
               && start.waits.WithinAllowance(db::ActionDeadline::Bound());
    }

    // The shutdown, so the next start loads a new main window.
    void Quit()
    {
        if (frm_Main *main = forms::Loaded<frm_Main>())
            main->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(db::ActionDeadline::Bound(), db::ActionDeadline::DefaultBoundMs);
        QString failed;
        QVERIFY2(fixture::CopyProgramFolder(QStringLiteral(VLT_DIST_DIR), m_dir.path(), &failed), qPrintable(failed));
        QFile::remove(DbFile() + QStringLiteral(".lock"));
        SetProgramFolder(m_dir.path());
        WireProgram();
        SetDatabaseWaitObserver([this] {
            ++m_waits;
            forms::BusyCursor::ShowUntilIdle();
        });
        SetFatalMessageHandler([this](FatalBox, const QString &title, const QString &message) {
            m_fatal.append({title, message});
        });
        SetProgramEndHandler([this](int code) { m_ended.append(code); });
        m_dialogs = std::make_unique<DialogSeam>(DialogAnswer::OK);
        // The file has user management on.
        auto conn = db::Connection::Open(DbFile());
        conn->Execute(QStringLiteral("UPDATE tbl_Settings SET UseUserManagement=1"));
        conn->Close();
    }

    void cleanup()
    {
        Unlock();
        Quit();
    }

    // The lock came before the settings were read: the start can't know
    // whether user management is on. It ends with the busy message alone,
    // no window, no other box.
    void lockBeforeTheSettings()
    {
        m_lockAt = QStringLiteral("settings");
        LockAtStep();
        const Start start = TimedStart();
        QCOMPARE(start.result, int(ExitDatabaseError));
        QVERIFY(m_waits > 0);
        QVERIFY2(WaitedOneAllowance(start), qPrintable(start.waits.Describe()));
        QCOMPARE(m_fatal.size(), 1);
        QCOMPARE(m_fatal[0].first, GetText(1203));
        QVERIFY(m_dialogs->Asked().isEmpty());
        QVERIFY(!forms::IsLoaded<frm_Main>());
    }

    // The lock came after the settings: the window shows, user management
    // on as the file has it; the availability page and its time bar say what
    // they could not read, in the user's words with the database's on their
    // own line. Freed, the page reads everything at its next refresh.
    void lockAfterTheSettings()
    {
        // The start's steps read under one lock, which another workstation
        // waits for: its lock comes once they have read.
        m_lockAt = QStringLiteral("user name");
        LockAtStep();
        const Start start = TimedStart();
        QCOMPARE(start.result, int(StartupOK));
        QVERIFY(m_waits > 0);
        QVERIFY2(WaitedOneAllowance(start), qPrintable(start.waits.Describe()));
        QVERIFY(m_fatal.isEmpty());
        QVERIFY(m_dialogs->Asked().isEmpty());
        QVERIFY(G().UseUserManagement);
        frm_Main &main = forms::Get<frm_Main>();
        QVERIFY(main.isVisible());
        QVERIFY(main.btn_Lock->isVisible());
        QVERIFY(!main.btn_Settings->isVisible());

        frm_Availability &page = forms::Get<frm_Availability>();
        QVERIFY(!page.pic_AvailState->isHidden());
        const QString objects = page.lbl_AvailState->Caption();
        QVERIFY2(objects.startsWith(GetText(1640)), qPrintable(objects));
        QVERIFY(!MainLines(objects).contains(QStringLiteral("locked")));
        QVERIFY(objects.section(QLatin1Char('\n'), -1).contains(QStringLiteral("database is locked")));
        QVERIFY(!page.lbl_Notice->isHidden());
        const QString hours = page.lbl_Notice->Caption();
        QVERIFY2(hours.startsWith(GetText(1641)), qPrintable(hours));
        QVERIFY(!MainLines(hours).contains(QStringLiteral("locked")));
        QCOMPARE(page.pic_TimeBar->ShownWeekday(), 0);
        QVERIFY(!forms::Get<frm_Reservations>().lbl_Notice->isHidden());

        Unlock();
        main.ShowMainTab(1);
        // The delivered file has no objects: the page says so.
        QCOMPARE(page.lbl_AvailState->Caption(), GetText(64));
        QVERIFY(page.lbl_Notice->isHidden());
        QVERIFY(page.pic_TimeBar->ShownWeekday() != 0);
        main.ShowMainTab(2);
        QVERIFY(forms::Get<frm_Reservations>().lbl_Notice->isHidden());
    }

    // The one-time language file Data/Language.ini beside another
    // workstation: a start refused (the file held alone before the settings
    // were read) or one that could not store the language (another
    // workstation's save in the middle) keeps the file, and the next start
    // uses and stores that language; only then the file goes.
    void languageFileKept_data()
    {
        QTest::addColumn<bool>("exclusive");
        QTest::newRow("start refused") << true;
        QTest::newRow("beside a save") << false;
    }
    void languageFileKept()
    {
        QFETCH(bool, exclusive);
        const QString override = m_dir.filePath(QStringLiteral("Data/Language.ini"));
        {
            QFile file(override);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("English\r\n");
        }
        Start start;
        {
            std::unique_ptr<fixture::OtherWorkstation> other;
            if (exclusive) {
                // Between the open and the settings: the start's steps read
                // under one lock, which ends first.
                SetStartStepObserver([this](const QString &step) {
                    if (step == QLatin1String("settings") && !m_other) {
                        G().DbConnection->EndYieldingRead();
                        m_other = db::Connection::Open(DbFile());
                        m_other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
                    }
                });
            } else {
                other = std::make_unique<fixture::OtherWorkstation>(DbFile(), false);
            }
            start = TimedStart();
            Unlock();
        }
        QCOMPARE(start.result, int(exclusive ? ExitDatabaseError : StartupOK));
        QCOMPARE(m_fatal.size(), exclusive ? 1 : 0);
        // A store the lock refused is no fault of the user's: no box.
        QVERIFY(m_dialogs->Asked().isEmpty());
        if (!exclusive)
            QCOMPARE(G().LanguageName, QStringLiteral("English"));
        QVERIFY(QFile::exists(override));
        auto conn = db::Connection::Open(DbFile());
        QCOMPARE(conn->OpenRecordset(QStringLiteral("SELECT LanguageFile FROM tbl_Settings"))->Field(0).toText(),
                 QStringLiteral("Deutsch"));
        Quit();

        QCOMPARE(TimedStart().result, int(StartupOK));
        QCOMPARE(G().LanguageName, QStringLiteral("English"));
        QVERIFY(!QFile::exists(override));
        QCOMPARE(conn->OpenRecordset(QStringLiteral("SELECT LanguageFile FROM tbl_Settings"))->Field(0).toText(),
                 QStringLiteral("English"));
        conn->Execute(QStringLiteral("UPDATE tbl_Settings SET LanguageFile='Deutsch'"));
        conn->Close();
    }

    // A restore whose re-read of the restored file meets another
    // workstation holding it alone: the restored data stays, the previous
    // file's settings don't (user management, off before, is on as in the
    // restored file), one message says so, and the program ends as a start
    // that can't read its settings does. The next start reads them.
    void restoreReReadUnderLock()
    {
        const QString backup = m_dir.filePath(QStringLiteral("Backup/with-user-management.bak"));
        QVERIFY(QDir().mkpath(QFileInfo(backup).absolutePath()));
        auto conn = db::Connection::Open(DbFile());
        conn->Execute(QStringLiteral("UPDATE tbl_Settings SET UseUserManagement=1"));
        QString error;
        QVERIFY2(WriteBackupFile(*conn, backup, &error), qPrintable(error));
        conn->Execute(QStringLiteral("UPDATE tbl_Settings SET UseUserManagement=0"));
        conn->Execute(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (7, 'nicht in der Sicherung')"));
        QCOMPARE(TimedStart().result, int(StartupOK));
        QVERIFY(!G().UseUserManagement);
        QVERIFY(MayChangeSettings());
        frm_Main &main = forms::Get<frm_Main>();

        m_lockAt = QStringLiteral("settings");
        LockAtStep();
        m_ended.clear();
        m_fatal.clear();
        const qsizetype asked = m_dialogs->Asked().size();
        QVERIFY(!RestoreDatabase(backup, &main));
        // One message, none of the tidy steps' boxes, no "restored".
        QCOMPARE(m_fatal.size(), 1);
        QCOMPARE(m_fatal[0].first, GetText(1203));
        const QString told = GetText(1662, QDir::toNativeSeparators(G().DbPath), GetText(1663), QStringLiteral("\x01"))
                                 .section(QLatin1Char('\x01'), 0, 0);
        QVERIFY2(m_fatal[0].second.startsWith(told), qPrintable(m_fatal[0].second));
        QVERIFY(m_fatal[0].second.section(QStringLiteral("\n\n"), -1).contains(QStringLiteral("database is locked")));
        QCOMPARE(m_dialogs->Asked().size(), asked);
        QCOMPARE(m_ended, QList<int>{int(ExitDatabaseError)});
        QVERIFY(!main.isVisible());
        QVERIFY(!G().DbConnection || !G().DbConnection->IsOpen());
        // Until the end no right of the previous file's settings is left.
        QVERIFY(G().UseUserManagement);
        QVERIFY(!MayChangeSettings());
        Unlock();
        Quit();

        // The restored data stayed; the next start reads its settings.
        QCOMPARE(conn->OpenRecordset(QStringLiteral("SELECT Count(*) FROM tbl_Groups WHERE GroupID=7"))->Field(0).toText(),
                 QStringLiteral("0"));
        QCOMPARE(TimedStart().result, int(StartupOK));
        QVERIFY(G().UseUserManagement);
        conn->Close();
    }

    // On a file its last start brought up to date, the start's steps read
    // under one lock and the main window's load with its first page under
    // another: beside another workstation that saves non-stop each lock
    // taken waits for a gap between its commits.
    void startReadsUnderTwoLocks()
    {
        QCOMPARE(TimedStart().result, int(StartupOK));
        Quit();
        std::unique_ptr<fixture::LockCounter> locks;
        SetStartStepObserver([&](const QString &step) {
            if (step == QLatin1String("closed days"))
                locks = std::make_unique<fixture::LockCounter>(G().DbConnection);
        });
        QCOMPARE(TimedStart().result, int(StartupOK));
        SetStartStepObserver({});
        QVERIFY(locks);
        QVERIFY(forms::Get<frm_Main>().isVisible());
        QVERIFY2(locks->Alone().isEmpty(), qPrintable(locks->Alone().join(QLatin1Char('\n'))));
        QCOMPARE(locks->Locks(), 2);
        locks.reset();
    }

    // Started on a file that its last start brought up to date, while
    // another workstation is in the middle of a save (its write lock held),
    // the program writes nothing up to its first page: it never waits for
    // that lock.
    void startWritesNothingUnchanged()
    {
        QCOMPARE(TimedStart().result, int(StartupOK));
        Quit();
        const QByteArray before = FileBytes(DbFile());
        Start start;
        {
            const fixture::OtherWorkstation other(DbFile(), false);
            start = TimedStart();
        }
        QCOMPARE(start.result, int(StartupOK));
        QCOMPARE(m_waits, 0);
        QVERIFY(m_dialogs->Asked().isEmpty());
        QCOMPARE(FileBytes(DbFile()), before);
    }

    // Another workstation's save under way while the start reads goes in
    // between two of the start's statements, not after the start (the save
    // here never waits: its commit goes through only while no read holds
    // the file).
    void saveGoesInDuringTheStart()
    {
        QCOMPARE(TimedStart().result, int(StartupOK));
        Quit();
        std::shared_ptr<db::Connection> other;
        std::optional<db::TransactionScope> save;
        bool reading = false;
        QString failure = QStringLiteral("not committed");
        SetStartStepObserver([&](const QString &step) {
            if (step == QLatin1String("current venue")) {
                reading = G().DbConnection->InReadSnapshot();
                other = db::Connection::Open(DbFile(), 0);
                save.emplace(*other);
                other->Execute(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (77, 'Nebenan')"));
            } else if (step == QLatin1String("lookup rows") && save) {
                try {
                    save->Commit();
                    failure.clear();
                } catch (const db::DbError &e) {
                    failure = e.description();
                }
                save.reset();
            }
        });
        const int result = TimedStart().result;
        SetStartStepObserver({});
        save.reset();
        other.reset();
        QCOMPARE(result, int(StartupOK));
        QVERIFY(reading);
        QCOMPARE(failure, QString());
    }
};

int main(int argc, char *argv[])
{
    ProgramApplication app(argc, argv);
    LockStartTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_lockstart.moc"
