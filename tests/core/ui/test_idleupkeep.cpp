// The program's quiet moments: the upkeep runs when there was no input for
// a while, no window but the main window is open and the program is not
// closing; once per quiet spell, and again after a while if it lasts. Run,
// it catches the search index up with the keys other workstations noted.

#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "core/lib/searchindex.h"
#include "core/lib/upkeep.h"
#include "core/ui/idleupkeep.h"
#include "platform/db/recordset.h"

#include <QKeyEvent>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vlt;

namespace {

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

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestIdleUpkeep : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::TempDatabase> m_db;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<QWidget> m_editor;

private slots:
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
};

QTEST_MAIN(TestIdleUpkeep)
#include "test_idleupkeep.moc"
