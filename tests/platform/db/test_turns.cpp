// Turns between the program's connections: a waiter made known gets its
// turn beside a connection that saves back to back, and a waiter that gave
// up, ended or stopped never holds a saver back.
#include "dbfixture.h"
#include "waitfixture.h"

#include "platform/base/vlocale.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/turns.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace vlt;
using namespace vlt::db;

class TestTurns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void waiterGetsItsTurn_data();
    void waiterGetsItsTurn();
    void givenUpWaitHoldsNoSaverBack();
    void endedProcessHoldsNoSaverBack();
    void stoppedWaiterIsPassedOver();

private:
    QTemporaryDir m_dir;
    QString m_template;
    QString m_path;
};

namespace {

// Another connection of this process saving back to back on a thread of its
// own, each transaction held for holdMs: the moment between two of its
// commits is a few microseconds.
class BackToBackSaver
{
public:
    BackToBackSaver(const QString &path, int holdMs)
    {
        m_thread = std::thread([this, path, holdMs] {
            auto conn = Connection::Open(path, 60000);
            while (!m_stop) {
                TransactionScope scope(*conn);
                conn->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (9, 'nebenher')"));
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                scope.Commit();
                ++m_saves;
            }
            conn->Close();
        });
        while (m_saves == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BackToBackSaver()
    {
        m_stop = true;
        m_thread.join();
    }
    int Saves() const { return m_saves; }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_saves{0};
};

} // namespace

void TestTurns::initTestCase()
{
    VLocale::Pin(QStringLiteral("de_DE"));
    QVERIFY(m_dir.isValid());
    m_template = m_dir.filePath(QStringLiteral("template.db"));
    dbtest::CreateDatabase(m_template, QStringLiteral(VLT_SOURCE_DIR "/tests/platform/db/fixtures/units.sql"));
}

void TestTurns::init()
{
    m_path = m_dir.filePath(QStringLiteral("units.db"));
    QFile::remove(m_path);
    QVERIFY(QFile::copy(m_template, m_path));
    QVERIFY(TurnFile::Make(m_path));
}

void TestTurns::cleanup()
{
    ActionDeadline::SetBound(ActionDeadline::DefaultBoundMs);
}

void TestTurns::waiterGetsItsTurn_data()
{
    QTest::addColumn<bool>("scoped");
    QTest::newRow("a save of several statements") << true;
    QTest::newRow("a save of one statement") << false;
}

void TestTurns::waiterGetsItsTurn()
{
    // The saver holds the write lock but for moments a poll seldom meets: the
    // waiter's action gets through only when the saver lets it in.
    QFETCH(bool, scoped);
    auto conn = Connection::Open(m_path, 60000);
    const BackToBackSaver saver(m_path, 40);
    ActionDeadline::SetBound(1500);
    const fixture::WaitSpan all;
    for (int round = 0; round < 3; ++round) {
        const fixture::WaitSpan span;
        const ActionDeadline action;
        try {
            const QString save = QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (1, 'an der Reihe')");
            if (scoped) {
                TransactionScope scope(*conn);
                conn->Execute(save);
                conn->OpenRecordset(QStringLiteral("SELECT Count(*) FROM t_Log"))->Field(0);
                scope.Commit();
            } else {
                conn->Execute(save);
            }
        } catch (const DbError &e) {
            QFAIL(qPrintable(QStringLiteral("round %1: %2 (%3)").arg(round).arg(e.description(), span.Describe())));
        }
        QVERIFY2(span.WithinAllowance(ActionDeadline::Bound()), qPrintable(span.Describe()));
    }
    QVERIFY(all.Waits() > 0);
    // The saver goes on after each turn.
    const int before = saver.Saves();
    while (saver.Saves() < before + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void TestTurns::givenUpWaitHoldsNoSaverBack()
{
    // Another program holds the file alone (a plain SQLite tool, which takes
    // no turns): the wait runs through its allowance, gives up, and is
    // known no more.
    auto conn = Connection::Open(m_path, 60000);
    const dbtest::ToolHoldsFile other(m_path);
    QVERIFY2(other.Held(), "the other process took no lock");
    TurnFile saver(m_path);
    ActionDeadline::SetBound(300);
    bool busy = false;
    {
        const fixture::WaitSpan span;
        const ActionDeadline action;
        try {
            conn->OpenRecordset(QStringLiteral("SELECT Count(*) FROM t_Log"))->Field(0);
        } catch (const DbError &e) {
            busy = (e.code() & 0xff) == SQLITE_BUSY;
        }
        QVERIFY2(span.UsedUp(ActionDeadline::Bound()), qPrintable(span.Describe()));
    }
    QVERIFY(busy);
    QVERIFY(!saver.OthersWaiting());
    const fixture::WaitSpan span;
    saver.LetWaitersIn();
    QCOMPARE(span.Waits(), 0);
}

void TestTurns::endedProcessHoldsNoSaverBack()
{
    // A process killed while it waits leaves no one known to wait.
    TurnFile saver(m_path);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        TurnFile waiter(m_path);
        waiter.Announce();
        ::pause();
        ::_exit(0);
    }
    bool seen = false;
    for (int i = 0; i < 3000 && !seen; ++i) {
        seen = saver.OthersWaiting();
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY(seen);
    QVERIFY(!saver.OthersWaiting());
}

void TestTurns::stoppedWaiterIsPassedOver()
{
    // A waiter that never takes its turn (a process stopped mid-wait) costs
    // a saver a few bounded pauses, then none until no one waits; a waiter
    // known again after that gets its pauses again.
    TurnFile waiter(m_path);
    TurnFile saver(m_path);
    waiter.Announce();
    for (int i = 0; i < TurnFile::kStaleYields; ++i) {
        const fixture::WaitSpan span;
        saver.LetWaitersIn();
        QVERIFY(span.Waits() > 0);
        QVERIFY2(span.WithinAllowance(TurnFile::kYieldMs), qPrintable(span.Describe()));
    }
    {
        const fixture::WaitSpan span;
        saver.LetWaitersIn();
        QCOMPARE(span.Waits(), 0);
    }
    waiter.Withdraw();
    saver.LetWaitersIn();
    waiter.Announce();
    const fixture::WaitSpan span;
    saver.LetWaitersIn();
    QVERIFY(span.Waits() > 0);
}

QTEST_GUILESS_MAIN(TestTurns)
#include "test_turns.moc"
