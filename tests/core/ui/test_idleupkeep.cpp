// The program's quiet moments: the upkeep runs when there was no input for
// a while, no window but the main window is open and the program is not
// closing; once per quiet spell, and again after a while if it lasts. Run,
// it catches the search index up with the keys other workstations noted,
// and builds the index the start could not, part by part from the event
// loop while the moment stays quiet; a part that finds no turn beside
// another workstation tries again after the pause, and one that finds no
// room on the disk is told once, at the first input after it.

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "core/lib/searchindex.h"
#include "core/lib/upkeep.h"
#include "core/ui/idleupkeep.h"
#include "platform/base/progpath.h"
#include "platform/base/smalldisk.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vlt;

namespace {

// How long a wait for what the event loop brings about may take: ample for
// a busy machine (the wait ends as soon as it comes).
constexpr int kSlowMachineMs = 60000;

int Pending()
{
    auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearchPending"));
    return int(rs->Field(0).toInteger());
}

void NoteKey(int id)
{
    fixture::Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ListClient, Active) VALUES (%1, 'X', 1)")
                      .arg(id));
}

using Setup = std::function<void()>;

using fixture::WithoutIndex;

void Type(QWidget *window)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(window, &key);
}

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestIdleUpkeep : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::TempDatabase> m_db;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<QWidget> m_editor;
    bool m_ownMounts = false;

public:
    explicit TestIdleUpkeep(bool ownMounts) : m_ownMounts(ownMounts) {}

private slots:
    void initTestCase()
    {
        SetProgramFolder(QStringLiteral(VLT_SOURCE_DIR));
        LoadLanguageLines(LanguageFileOf(QStringLiteral("Deutsch")));
        BuildTextTable();
    }

    void init()
    {
        m_db = std::make_unique<fixture::TempDatabase>();
        QVERIFY(m_db->IsOpen());
        BuildSearchIndex(*G().DbConnection);
        ResetUpkeep();
        G().AppClosing = false;
        m_main = std::make_unique<QWidget>();
        m_main->show();
        m_editor = std::make_unique<QWidget>();
        IdleUpkeep::SetTimes(0, 3600000);
    }
    void cleanup()
    {
        IdleUpkeep::SetTimes(-1, -1);
        m_editor.reset();
        m_main.reset();
        m_db.reset();
        G().AppClosing = false;
    }

    void quietMoment_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("nothing open, no input") << Setup([] {}) << true;
        QTest::newRow("an editor open") << Setup([this] { m_editor->show(); }) << false;
        QTest::newRow("input a moment ago") << Setup([] { IdleUpkeep::SetTimes(60000, -1); }) << false;
        QTest::newRow("the program closing") << Setup([] { G().AppClosing = true; }) << false;
        QTest::newRow("the main window hidden") << Setup([this] { m_main->hide(); }) << false;
    }

    // Only a quiet moment catches the index up; the others leave the keys.
    void quietMoment()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, quiet);
        IdleUpkeep watcher(m_main.get());
        NoteKey(1);
        setup();
        QCOMPARE(watcher.Quiet(), quiet);
        QCOMPARE(watcher.CheckNow(), quiet);
        QCOMPARE(Pending(), quiet ? 0 : 1);
    }

    // Once per quiet spell: input starts a new one; a long spell runs the
    // upkeep again after the repeat time.
    void oncePerSpell()
    {
        IdleUpkeep watcher(m_main.get());
        QVERIFY(watcher.CheckNow());
        NoteKey(2);
        QVERIFY(!watcher.CheckNow());
        QCOMPARE(Pending(), 1);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(m_main.get(), &key);
        QVERIFY(watcher.CheckNow());
        QCOMPARE(Pending(), 0);
        IdleUpkeep::SetTimes(0, 0);
        NoteKey(3);
        QVERIFY(watcher.CheckNow());
        QCOMPARE(Pending(), 0);
    }

    // A file whose index the start could not build: a quiet moment builds
    // it, a part per turn of the event loop; input in between stops the
    // parts, and the next quiet moment goes on where they stopped.
    void partsWhileQuiet()
    {
        WithoutIndex(900);
        SetSearchIndexPartRows(100);
        int parts = 0;
        G().DbConnection->SetStatementObserver([&parts](const db::Connection::StatementReport &report) {
            if (report.sql == QLatin1String("COMMIT"))
                ++parts;
        });
        IdleUpkeep watcher(m_main.get());
        QVERIFY(watcher.CheckNow());
        QVERIFY(watcher.Continuing());
        QCOMPARE(parts, 1);
        QTRY_VERIFY_WITH_TIMEOUT(parts >= 3, kSlowMachineMs);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        IdleUpkeep::SetTimes(60000, -1);
        QCoreApplication::sendEvent(m_main.get(), &key);
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.Continuing(), kSlowMachineMs);
        const int stopped = parts;
        QTest::qWait(50);
        QCOMPARE(parts, stopped);
        QVERIFY(SearchIndexDue(*G().DbConnection));
        // The next quiet moment.
        IdleUpkeep::SetTimes(0, 3600000);
        QVERIFY(watcher.CheckNow());
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.Continuing(), kSlowMachineMs);
        G().DbConnection->SetStatementObserver({});
        SetSearchIndexPartRows(0);
        QCOMPARE(parts, 9);
        QVERIFY(!SearchIndexDue(*G().DbConnection));
        auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT Count(*) FROM tbl_ReservationsSearch"));
        QCOMPARE(rs->Field(0).toInteger(), qint64(900));
    }

    // Beside another workstation's write a part finds no turn: the quiet
    // moment tries again after the pause between parts, not a repeat later.
    void partWithoutTurnTriesAgain()
    {
        WithoutIndex(300);
        SetSearchIndexPartRows(100);
        IdleUpkeep watcher(m_main.get());
        auto other = std::make_unique<fixture::OtherWorkstation>(G().DbConnection->Path(), false);
        QVERIFY(watcher.CheckNow());
        QVERIFY(watcher.Continuing());
        QVERIFY(SearchIndexDue(*G().DbConnection));
        other.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.Continuing(), kSlowMachineMs);
        SetSearchIndexPartRows(0);
        QVERIFY(!SearchIndexDue(*G().DbConnection));
    }

    // The disk fills while a quiet moment, or the start before the main
    // window and its watcher were made, builds the index: nothing shows
    // while nobody is there; the first input brings one message, later input
    // none; searches stay exact; with room made the next moment finishes.
    void fullDiskToldAtFirstInput_data()
    {
        QTest::addColumn<bool>("atTheStart");
        QTest::newRow("at a quiet moment") << false;
        QTest::newRow("at the start") << true;
    }
    void fullDiskToldAtFirstInput()
    {
        QFETCH(bool, atTheStart);
        if (!m_ownMounts)
            QSKIP("The system lets this test have no disk of its own.");
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Data"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(fixture::MountSmallDisk(folder, 16 << 20));
        const auto unmount = qScopeGuard([&folder] {
            fixture::CloseDatabase();
            fixture::UnmountSmallDisk(folder);
        });
        const QString path = folder + QStringLiteral("/data.mdb");
        QVERIFY(fixture::MakeDatabase(path));
        fixture::UseDatabase(path);
        WithoutIndex(3000);
        SetSearchIndexPartRows(500);
        QStringList shown;
        const auto previous = forms::SetModalHandler([&shown](forms::Form &form) {
            const auto *title = form.findChild<QLabel *>(QStringLiteral("lbl_Title"));
            shown << form.objectName() + QLatin1Char('|') + (title ? title->text() : QString());
            // What is queued runs in the dialog's own event loop.
            QCoreApplication::processEvents();
        });
        const auto restore = qScopeGuard([&previous] { forms::SetModalHandler(previous); });
        QVERIFY(fixture::ResizeSmallDisk(folder, fixture::SmallDiskUsed(folder)));
        // The start's try comes before its main window; the input then comes
        // before any quiet moment.
        if (atTheStart)
            QVERIFY(!TryUpkeep(UpkeepJob::SearchIndex));
        IdleUpkeep watcher(m_main.get());
        if (!atTheStart) {
            QVERIFY(watcher.CheckNow());
            QVERIFY(!watcher.Continuing());
        }
        QTest::qWait(20);
        QCOMPARE(shown, QStringList());
        const QString term = QStringLiteral("Gast 1234");
        QCOMPARE(fixture::SearchKeys(ReservationSearchCondition(term)),
                 fixture::SearchKeys(ReservationSearchCondition(term, false)));
        QVERIFY(!fixture::SearchKeys(ReservationSearchCondition(term, false)).isEmpty());
        // Two keys before the event loop turns: one message.
        Type(m_main.get());
        Type(m_main.get());
        QTRY_COMPARE_WITH_TIMEOUT(shown, QStringList{QStringLiteral("frm_Dialog|") + GetText(1740).toUpper()}, kSlowMachineMs);
        IdleUpkeep::SetTimes(0, 0);
        QVERIFY(watcher.CheckNow());
        Type(m_main.get());
        QTest::qWait(20);
        QCOMPARE(shown.size(), 1);
        QVERIFY(fixture::ResizeSmallDisk(folder, 64 << 20));
        IdleUpkeep::SetTimes(0, 0);
        QVERIFY(watcher.CheckNow());
        QTRY_VERIFY_WITH_TIMEOUT(!watcher.Continuing(), kSlowMachineMs);
        SetSearchIndexPartRows(0);
        QVERIFY(!SearchIndexDue(*G().DbConnection));
        QCOMPARE(fixture::SearchKeys(ReservationSearchCondition(term)),
                 fixture::SearchKeys(ReservationSearchCondition(term, false)));
        QCOMPARE(shown.size(), 1);
    }
};

int main(int argc, char *argv[])
{
    // While the process has one thread.
    const bool ownMounts = fixture::EnterOwnMounts();
    QApplication app(argc, argv);
    TestIdleUpkeep test(ownMounts);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_idleupkeep.moc"
