// The program's actions while another workstation holds the database locked:
// each waits in all no longer than one action's bound (set to 300 ms here),
// then says so, and changes nothing. A start while another workstation
// writes needs no write lock of its own.
#include "programfixture.h"
#include "core/lib/schemafixture.h"
#include "platform/db/waitfixture.h"

#include "controls/list/kvlist.h"
#include "core/app/program.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/filedialogs.h"
#include "core/ui/mainwindow.h"
#include "editors/editorcustomer.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/editorusers.h"
#include "output/backup/backupfile.h"
#include "output/ui/backupdialogs.h"
#include "platform/base/progpath.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/editorreservation.h"
#include "reservations/reservationlist.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace vlt;

namespace {

// One action's total allowance for waiting on the lock, in ms: initTestCase gives it to
// db::ActionDeadline, cleanupTestCase restores the default, and WaitedWithinBound checks every
// measured span against it.
constexpr int kBoundMs = 300;

// Hashes the whole file with SHA-256 to tell whether an action changed it; a file that cannot be
// opened gives an empty array, which compaction rules out for the backup copy.
QByteArray FileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

using fixture::Shown;

} // namespace

// Qt Test runs the private slots in their declared order, and all of them share the one program
// started in initTestCase, so each test leaves the database open and the windows in a usable state
// for the next.
class LockWaitTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Answers every dialog with OK and records what was asked; each test notes the count before
    // its action, so only the new requests are checked.
    std::unique_ptr<DialogSeam> m_dialogs;
    // Filled by the fatal-message handler instead of showing a box; the start tests clear it
    // first.
    QList<QPair<QString, QString>> m_fatal;   // title, message
    // Empty until Start; WaitedWithinBound and Describe dereference it, so Start must come before
    // the action they measure.
    std::optional<fixture::WaitSpan> m_waits;

    QString DbFile() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }
    QString BakFile() const { return m_dir.filePath(QStringLiteral("Data/data_bak.mdb")); }
    frm_Main &Main() { return forms::Get<frm_Main>(); }

    // Returns the newest request only when exactly one dialog came after `before`; with none or
    // two or more it returns an empty request, so the title and message checks fail. Example:
    // before 3 and 4 asked gives the 4th; 5 asked gives the empty one.
    const DialogRequest &LastAsked(qsizetype before)
    {
        // Static so the returned reference stays valid after the call.
        static const DialogRequest none;
        if (m_dialogs->Asked().size() != before + 1)
            return none;
        return m_dialogs->Asked().last();
    }

    // The database's own words only on the detail line, the last one.
    static bool DetailOnlyAtEnd(QString message)
    {
        // Text 1166 is fetched with "\x01" as its inserted value, and the part before the first
        // "\x01" is its fixed lead-in in the current language, whatever the value would be.
        const QString detail = GetText(1166, QStringLiteral("\x01")).section(QLatin1Char('\x01'), 0, 0);
        // The message is a copy, so the replace does not touch the caller's text; CRLF becomes LF
        // before splitting at blank lines into paragraphs.
        const QStringList parts = message.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QStringLiteral("\n\n"));
        // Needs at least two paragraphs, the last starting with that lead-in and containing the
        // database's "database is locked"; the earlier ones, joined, must not contain "locked" at
        // all.
        return parts.size() > 1 && parts.last().startsWith(detail)
               && parts.last().contains(QStringLiteral("database is locked"))
               && !parts.mid(0, parts.size() - 1).join(QString()).contains(QStringLiteral("locked"));
    }
    // The busy message: the language's words, then that detail line.
    static bool IsBusyMessage(const QString &message)
    {
        // Text 1430 must open the message, then the detail check above applies to the whole
        // message.
        return message.startsWith(GetText(1430)) && DetailOnlyAtEnd(message);
    }

    // Constructs a fresh span in place, dropping the counts of the previous action.
    void Start() { m_waits.emplace(); }
    // The action waited for the lock, no longer than its allowance in all.
    bool WaitedWithinBound() const { return m_waits->Waits() > 0 && m_waits->WithinAllowance(kBoundMs); }

private slots:
    void initTestCase()
    {
        QString failed;
        // Copies the built program folder, whose path comes from VLT_DIST_DIR at compile time,
        // into the temporary folder; on failure `failed` says why.
        QVERIFY2(fixture::CopyProgramFolder(QStringLiteral(VLT_DIST_DIR), m_dir.path(), &failed), qPrintable(failed));
        // A lock file or backup copy carried over with the folder would take part in the checks
        // below; compaction later creates its own copy at BakFile.
        QFile::remove(DbFile() + QStringLiteral(".lock"));
        QFile::remove(BakFile());
        SetProgramFolder(m_dir.path());
        WireProgram();
        // Records each fatal message instead of showing a box, so startUp can check title and
        // text.
        SetFatalMessageHandler([this](FatalBox, const QString &title, const QString &message) {
            m_fatal.append({title, message});
        });
        // Does nothing with the exit code, so a start that ends in a database error does not end
        // the test run.
        SetProgramEndHandler([](int) {});
        m_dialogs = std::make_unique<DialogSeam>(DialogAnswer::OK);
        // The first start must work without a lock; every later test relies on this open
        // connection.
        QCOMPARE(RunStartSteps(), int(StartupOK));
        // Group 2 is the row save tries to rename; its stored name proves that nothing was
        // written.
        G().DbConnection->Execute(QStringLiteral(
            "INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (2, 'Stammgäste')"));
        Main().ShowModeless();
        // Tab 2 stays current; pageSwitch moves to tab 1 and back to make the reservation list
        // read.
        Main().ShowMainTab(2);
        // Set only after the start, so the setup itself does not run under the short bound.
        db::ActionDeadline::SetBound(kBoundMs);
    }
    void cleanupTestCase() { db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs); }

    // Changes group 2's name in its editor, then saves under the lock: a busy dialog, the typed
    // name kept, the stored name unchanged.
    void save()
    {
        auto &editor = forms::Get<frm_EditorGroups>();
        editor.ShowModeless();
        editor.ShowID(2);
        editor.tbx_GroupName->SetText(QStringLiteral("Gäste"));
        const qsizetype before = m_dialogs->Asked().size();
        {
            // The other workstation exists only inside this block; the checks after it run with
            // the lock released.
            const fixture::OtherWorkstation other(DbFile(), true);
            Start();
            editor.SaveClick();
            QVERIFY2(WaitedWithinBound(), qPrintable(m_waits->Describe()));
        }
        const DialogRequest &shown = LastAsked(before);
        // The dialog's title is text 1203 in capitals.
        QCOMPARE(shown.title, GetText(1203).toUpper());
        QVERIFY2(IsBusyMessage(shown.message), qPrintable(shown.message));
        // The input stays to be saved again; nothing was written.
        QCOMPARE(editor.tbx_GroupName->Text(), QStringLiteral("Gäste"));
        // Read after the block, so the lock no longer hides the row.
        auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT GroupName FROM tbl_Groups WHERE GroupID=2"));
        QCOMPARE(rs->Field(0).toText(), QStringLiteral("Stammgäste"));
        editor.Unload();
    }

    void pageSwitch()
    {
        // Leaving tab 2 first makes the switch under the lock reload the reservation list.
        Main().ShowMainTab(1);
        kv_List &list = *forms::Get<frm_Reservations>().kvl_Reservations;
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            Start();
            Main().ShowMainTab(2);
            QVERIFY2(WaitedWithinBound(), qPrintable(m_waits->Describe()));
        }
        // The list says it could not read, rather than showing no rows.
        QVERIFY(list.ReadFailed());
        // The same switch without the lock reads again and clears the failure.
        Main().ShowMainTab(2);
        QVERIFY(!list.ReadFailed());
    }

    void search()
    {
        const qsizetype before = m_dialogs->Asked().size();
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            Start();
            // Filtering for "P92" must search the database, which waits; the dialog then shows
            // text 1431 with that filter and no search view opens.
            forms::Get<frm_Reservations>().SetFilter(QStringLiteral("P92"));
            QVERIFY2(WaitedWithinBound(), qPrintable(m_waits->Describe()));
        }
        const DialogRequest &shown = LastAsked(before);
        QCOMPARE(shown.title, GetText(1439).toUpper());
        QCOMPARE(shown.message, Shown(1431, QStringLiteral("P92")));
        QVERIFY(!forms::Get<frm_Reservations>().SearchShown());
    }

    void backup()
    {
        const QString path = m_dir.filePath(QStringLiteral("Backup/locked.bak"));
        // Answers the save dialog with `path` and true, so the backup runs without a real file
        // dialog; the previous handler is put back after the action.
        const FileDialogHandler previous = SetFileDialogHandler([&](const FileDialogRequest &, QString *chosen) {
            *chosen = path;
            return true;
        });
        const qsizetype before = m_dialogs->Asked().size();
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            Start();
            BackupDatabase(&Main());
            QVERIFY2(WaitedWithinBound(), qPrintable(m_waits->Describe()));
        }
        SetFileDialogHandler(previous);
        const DialogRequest &shown = LastAsked(before);
        QVERIFY2(shown.message.contains(QStringLiteral("database is locked"))
                     && shown.message.contains(Shown(914)),
                 qPrintable(shown.message));
        // The failed backup leaves no file behind.
        QVERIFY(!QFileInfo::exists(path));
    }

    void restore()
    {
        const QString path = m_dir.filePath(QStringLiteral("Backup/sound.bak"));
        QString error;
        // A sound backup is written before the lock, so only the lock can make the restore fail.
        QVERIFY2(WriteBackupFile(*G().DbConnection, path, &error), qPrintable(error));
        const QByteArray data = FileHash(DbFile());
        const qsizetype before = m_dialogs->Asked().size();
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            Start();
            // The restore must report failure, and the database file's bytes must match the hash
            // taken before it.
            QVERIFY(!RestoreDatabase(path, &Main()));
            QVERIFY2(WaitedWithinBound(), qPrintable(m_waits->Describe()));
        }
        const DialogRequest &shown = LastAsked(before);
        QVERIFY2(shown.message.contains(QStringLiteral("database is locked")) && shown.message.contains(Shown(910)),
                 qPrintable(shown.message));
        QCOMPARE(FileHash(DbFile()), data);
    }

    void compaction()
    {
        // Compaction works on the file itself, so the program's connection is closed first and
        // reopened at the end.
        G().DbConnection->Close();
        // A copy of the file as it was, made before the other workstation came.
        QVERIFY(CompactDatabase(DbFile()));
        QCOMPARE(CheckShutdownCopy(DbFile()), ShutdownCopy::Sound);
        const QByteArray bak = FileHash(BakFile());
        const QByteArray data = FileHash(DbFile());
        QVERIFY(!bak.isEmpty());
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            // The copy must wait for the lock, not stop at an unfinished write.
            QVERIFY(!QFileInfo::exists(DbFile() + QStringLiteral("-journal")));
            Start();
            // Under the lock the compaction fails, and neither the database nor the copy changes,
            // with no ".new" file left.
            QVERIFY(!CompactDatabase(DbFile()));
            QVERIFY2(WaitedWithinBound(), qPrintable(m_waits->Describe()));
        }
        QCOMPARE(FileHash(DbFile()), data);
        QCOMPARE(FileHash(BakFile()), bak);
        QVERIFY(!QFileInfo::exists(BakFile() + QStringLiteral(".new")));
        // Reopens the connection closed above, for the tests that follow.
        QVERIFY(OpenDatabase());
    }

    void startUp()
    {
        m_fatal.clear();
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            Start();
            // The start gives up with ExitDatabaseError after its bounded wait and reports one
            // fatal message, titled with text 1203 and with the database's words only at the end.
            QCOMPARE(RunStartSteps(), int(ExitDatabaseError));
            QVERIFY2(WaitedWithinBound(), qPrintable(m_waits->Describe()));
        }
        QCOMPARE(m_fatal.size(), 1);
        QCOMPARE(m_fatal[0].first, GetText(1203));
        QVERIFY2(DetailOnlyAtEnd(m_fatal[0].second), qPrintable(m_fatal[0].second));
        // A second start with the lock gone must succeed, leaving the program open for the next
        // tests.
        QCOMPARE(RunStartSteps(), int(StartupOK));
    }

    // A second workstation starts while the first is in the middle of a
    // write: reading is enough, the start writes only what differs.
    void startWhileAnotherWrites()
    {
        m_fatal.clear();
        const qsizetype before = m_dialogs->Asked().size();
        {
            // Here the other workstation is built with false; the start must succeed without
            // waiting at all, with no fatal message and no dialog.
            const fixture::OtherWorkstation other(DbFile(), false);
            Start();
            QCOMPARE(RunStartSteps(), int(StartupOK));
            QCOMPARE(m_waits->Waits(), 0);
        }
        QVERIFY(m_fatal.isEmpty());
        QCOMPARE(m_dialogs->Asked().size(), before);
        QVERIFY(G().DbConnection && G().DbConnection->IsOpen());
    }

    // Every editor's checks that need no database answer at once under
    // another workstation's lock: a field missing or mistyped is said before
    // anything waits for the lock (the click leaves a field, whose own check
    // runs first). Counted by the connection's waits.
    void checksAnswerBeforeAnyWait_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("message");
        QTest::newRow("groups: no name") << "groups" << 202;
        QTest::newRow("users: no last name") << "users" << 90;
        QTest::newRow("customer: no salutation") << "customer" << 89;
        QTest::newRow("closed day: no date") << "closed day" << 99;
        QTest::newRow("settings: a period that is no time") << "settings" << 1570;
        // The customer and reservation rows share message 89.
        QTest::newRow("reservation: no salutation") << "reservation" << 89;
    }
    void checksAnswerBeforeAnyWait()
    {
        QFETCH(QString, editor);
        QFETCH(int, message);
        forms::Form *form = nullptr;
        forms::PushButton *button = nullptr;
        QWidget *left = nullptr;   // the field the click leaves
        if (editor == QLatin1String("groups")) {
            auto &e = forms::Get<frm_EditorGroups>();
            e.ShowModeless();
            e.ShowID(0);
            e.tbx_Comments->SetText(QStringLiteral("ohne Namen"));
            // Each branch sets the form to close, the button to click and the field the click
            // leaves.
            form = &e, button = e.btn_Save, left = e.tbx_Comments;
        } else if (editor == QLatin1String("users")) {
            auto &e = forms::Get<frm_EditorUser>();
            e.ShowModeless();
            e.tbx_Login->SetText(QStringLiteral("anna"));
            form = &e, button = e.btn_SaveUser, left = e.tbx_Login;
        } else if (editor == QLatin1String("customer")) {
            // The static ID is set before the editor is fetched and shown.
            frm_EditorCustomer::ID = 0;
            auto &e = forms::Get<frm_EditorCustomer>();
            e.ShowModeless();
            e.tbx_LastName->SetText(QStringLiteral("Berg"));
            form = &e, button = e.btn_OK, left = e.tbx_LastName;
        } else if (editor == QLatin1String("closed day")) {
            auto &e = forms::Get<frm_EditorOpenHours>();
            e.ShowModeless();
            e.tbx_DayName->SetText(QStringLiteral("Betriebsferien"));
            // A day that does not exist, so the date check answers.
            e.tbx_ClosedDate->SetText(QStringLiteral("31.02."));
            form = &e, button = e.btn_SaveDay, left = e.tbx_DayName;
        } else if (editor == QLatin1String("settings")) {
            auto &e = forms::Get<frm_EditorSettings>();
            e.ShowModeless();
            e.tbx_TimeFrom[1]->SetText(QStringLiteral("abends"));
            // The field left is not the mistyped one; the settings check runs at the click.
            form = &e, button = e.btn_OK, left = e.tbx_Company;
        } else {
            auto &e = forms::Get<frm_EditorReservation>();
            e.SetReservationID(0);
            e.SetObjectIDs(QString());
            e.ShowModeless();
            QCoreApplication::processEvents();
            e.tbx_LastName->SetText(QStringLiteral("Berg"));
            e.tbx_Phone->SetText(QStringLiteral("030 1234"));
            e.tbx_Persons->SetText(QStringLiteral("4"));
            form = &e, button = e.btn_OK, left = e.tbx_Persons;
        }
        // The click needs a shown, exposed window, or it would not reach the button.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(button->isVisible());
        left->setFocus();
        QCoreApplication::processEvents();
        const qsizetype before = m_dialogs->Asked().size();
        int waits = 0;
        // Counts every wait of the connection during the click; afterwards the observer goes back
        // to BusyCursor::ShowUntilIdle.
        G().DbConnection->SetWaitObserver([&waits] { ++waits; });
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        G().DbConnection->SetWaitObserver(forms::BusyCursor::ShowUntilIdle);
        QCOMPARE(waits, 0);
        // Exactly one dialog, and its text must begin with the given message's text up to its
        // first '@'.
        QCOMPARE(m_dialogs->Asked().size(), before + 1);
        QVERIFY2(m_dialogs->Asked().last().message.startsWith(Shown(message).section(QLatin1Char('@'), 0, 0)),
                 qPrintable(m_dialogs->Asked().last().message));
        // The reservation editor is closed by CloseEditor, the others unloaded.
        if (editor == QLatin1String("reservation"))
            static_cast<frm_EditorReservation *>(form)->CloseEditor();
        else
            form->Unload();
        // Runs the pending deletions so the next row starts without the closed form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Last: the shutdown ends the run.
    void shutdown()
    {
        // Old reservations are deleted at the shutdown: a write that must
        // wait for the other workstation's.
        G().ResvAutoDeleteFX = 2;
        // Taken before the shutdown; the other workstation is built with false here, yet the
        // deletion must still wait and then give up.
        const QByteArray data = FileHash(DbFile());
        const qsizetype before = m_dialogs->Asked().size();
        {
            const fixture::OtherWorkstation other(DbFile(), false);
            Start();
            // Closing the main window runs the shutdown under the lock: a busy message, and the
            // file is unchanged.
            Main().CloseVLT();
            QVERIFY2(WaitedWithinBound(), qPrintable(m_waits->Describe()));
        }
        const DialogRequest &shown = LastAsked(before);
        QVERIFY2(IsBusyMessage(shown.message), qPrintable(shown.message));
        QCOMPARE(FileHash(DbFile()), data);
    }
};

// Creates the application and runs the private slots once, in their order.
QTEST_MAIN(LockWaitTest)
#include "test_lockwait.moc"
