// Turns between the program's connections: a waiter made known gets its
// turn beside a connection that saves back to back and beside a long read,
// a waiter that gave up, ended or stopped never holds a saver or a reader
// back, reads that must be of one state stay so, and where the turns' file
// can't be made waits are as without it.
#include "dbfixture.h"
#include "waitfixture.h"
#include "platform/base/smalldisk.h"

#include "platform/base/vlocale.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/forwardrows.h"
#include "platform/db/recordset.h"
#include "platform/db/turns.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vlt;
using namespace vlt::db;

class TestTurns : public QObject
{
    Q_OBJECT
public:
    explicit TestTurns(bool ownMounts) : m_ownMounts(ownMounts) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void waiterGetsItsTurn_data();
    void waiterGetsItsTurn();
    void givenUpWaitHoldsNoSaverBack();
    void endedProcessHoldsNoSaverBack();
    void stoppedWaiterIsPassedOver();
    void readLetsWaiterIn_data();
    void readLetsWaiterIn();
    void readOfOneStateHolds_data();
    void readOfOneStateHolds();
    void readLetsWriterIn_data();
    void readLetsWriterIn();
    void quietReadKeepsItsLock();
    void stoppedWaiterIsPassedOverByRead();
    void turnFileNotMade_data();
    void turnFileNotMade();

private:
    bool m_ownMounts;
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

constexpr char kSaveOne[] = "--save-one";

// One row saved through a connection of its own; 0 when it was saved.
int SaveOne(const QString &path)
{
    try {
        auto conn = Connection::Open(path, 60000);
        TransactionScope scope(*conn);
        conn->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (7, 'nebenan')"));
        scope.Commit();
        conn->Close();
        return 0;
    } catch (const DbError &) {
        return 1;
    }
}

// Another connection saving one row, on a thread of this process or in a
// process of its own; its commit waits for every read to end.
class OneSave
{
public:
    OneSave(const QString &path, bool process)
    {
        if (process) {
            m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSaveOne), path});
            m_process.waitForStarted();
        } else {
            m_thread = std::thread([this, path] { m_result = SaveOne(path); });
        }
    }
    ~OneSave() { Saved(); }
    OneSave(const OneSave &) = delete;
    OneSave &operator=(const OneSave &) = delete;

    // Waits for it to end: true when it saved.
    bool Saved()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.waitForFinished(60000);
            m_result = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : 1;
        }
        return m_result == 0;
    }

private:
    std::thread m_thread;
    QProcess m_process;
    std::atomic<int> m_result{1};
};

// Whether another connection comes to be known to wait, as a saver sees it.
bool KnownToWait(const QString &path)
{
    TurnFile seen(path);
    for (int i = 0; i < 30000; ++i) {
        if (seen.OthersWaiting())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// One statement: the rows the other connection saved, as this one reads them.
qint64 SavedRows(Connection &conn)
{
    return conn.OpenRecordset(QStringLiteral("SELECT Count(*) FROM t_Log WHERE Text='nebenan'"))->Field(0).toInteger();
}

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

void TestTurns::readLetsWaiterIn_data()
{
    QTest::addColumn<bool>("process");
    QTest::newRow("another connection of the process") << false;
    QTest::newRow("another process") << true;
}

void TestTurns::readLetsWaiterIn()
{
    // A long read of several statements (a start's): a saver's commit, which
    // waits for every read, comes at its next statement, and the read goes
    // on with the saved row in it.
    QFETCH(bool, process);
    auto reader = Connection::Open(m_path, 60000);
    std::optional<ReadScope> read(std::in_place, *reader, ReadScope::Writes::EndIt, ReadScope::Lock::AtFirstRead,
                                  ReadScope::Turns::Given);
    QCOMPARE(SavedRows(*reader), 0);
    OneSave save(m_path, process);
    // A failed check ends the read before the save is waited for.
    const auto letGo = qScopeGuard([&read] { read.reset(); });
    QVERIFY(KnownToWait(m_path));
    QCOMPARE(SavedRows(*reader), 1);
    QVERIFY(save.Saved());
    QVERIFY(reader->InReadSnapshot());
    QCOMPARE(SavedRows(*reader), 1);
}

void TestTurns::readOfOneStateHolds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a scope of one state inside") << "inside";
    QTest::newRow("an opening's reads inside") << "opening inside";
    QTest::newRow("an opening's reads") << "opening";
    QTest::newRow("a scope that refuses writes") << "refuses";
    QTest::newRow("rows read one at a time") << "rows";
}

void TestTurns::readOfOneStateHolds()
{
    // What needs one state keeps it while a saver waits: a scope of its own
    // inside the long read (one that refuses writes, or an opening's reads
    // that a write would end), a read of either kind that gives no turns, a
    // statement that is still giving rows. The saver's turn comes at the
    // first statement after it.
    QFETCH(QString, kind);
    auto reader = Connection::Open(m_path, 60000);
    std::optional<ReadScope> read(std::in_place, *reader,
                                  kind == QLatin1String("refuses") ? ReadScope::Writes::Refused
                                                                   : ReadScope::Writes::EndIt,
                                  ReadScope::Lock::AtOnce,
                                  kind == QLatin1String("opening") ? ReadScope::Turns::Kept
                                                                   : ReadScope::Turns::Given);
    QCOMPARE(SavedRows(*reader), 0);
    std::unique_ptr<ForwardRows> rows;
    if (kind == QLatin1String("rows")) {
        rows = std::make_unique<ForwardRows>(*reader, QStringLiteral("SELECT Text FROM t_Log ORDER BY LogID"));
        QVERIFY(rows->Next());
    }
    {
        std::optional<ReadScope> inside;
        if (kind == QLatin1String("inside"))
            inside.emplace(*reader);
        else if (kind == QLatin1String("opening inside"))
            inside.emplace(*reader, ReadScope::Writes::EndIt, ReadScope::Lock::AtFirstRead);
        OneSave save(m_path, false);
        const auto letGo = qScopeGuard([&] {
            inside.reset();
            rows.reset();
            read.reset();
        });
        QVERIFY(KnownToWait(m_path));
        // More statements than a waiter is given turns it lets pass: none
        // of them counts against the turn it gets after.
        for (int i = 0; i <= TurnFile::kStaleYields; ++i)
            QCOMPARE(SavedRows(*reader), 0);
        if (rows) {
            QStringList texts;
            do
                texts << rows->Field(0).toText();
            while (rows->Next());
            QCOMPARE(texts, QStringList({QStringLiteral("eins"), QStringLiteral("zwei")}));
        }
        inside.reset();
        rows.reset();
        if (kind == QLatin1String("refuses") || kind == QLatin1String("opening"))
            read.reset();
        QCOMPARE(SavedRows(*reader), 1);
        QVERIFY(save.Saved());
    }
}

void TestTurns::readLetsWriterIn_data()
{
    QTest::addColumn<bool>("again");
    QTest::newRow("a write under way as a statement ends") << false;
    QTest::newRow("a write begun after it, by one that committed in a turn") << true;
}

void TestTurns::readLetsWriterIn()
{
    // What follows a long read's statement may be long work that reads
    // nothing (a window being made): another connection's write commits in
    // it, not after it. The writer here never waits: its commit goes
    // through only while no read holds the file.
    QFETCH(bool, again);
    auto reader = Connection::Open(m_path, 60000);
    std::optional<ReadScope> read(std::in_place, *reader, ReadScope::Writes::EndIt, ReadScope::Lock::AtFirstRead,
                                  ReadScope::Turns::Given);
    auto writer = Connection::Open(m_path, 0);
    const auto save = [&writer](const std::function<void()> &meanwhile) {
        try {
            TransactionScope scope(*writer);
            writer->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (7, 'nebenan')"));
            meanwhile();
            scope.Commit();
            return QString();
        } catch (const DbError &e) {
            return e.description();
        }
    };
    QCOMPARE(SavedRows(*reader), 0);
    QCOMPARE(save([&reader] { QCOMPARE(SavedRows(*reader), 0); }), QString());
    QCOMPARE(SavedRows(*reader), 1);
    if (again) {
        QCOMPARE(save([] {}), QString());
        QCOMPARE(SavedRows(*reader), 2);
    }
    QVERIFY(reader->InReadSnapshot());
}

void TestTurns::quietReadKeepsItsLock()
{
    // Without a writer or a waiter a long read takes one lock, and keeps it
    // through the work between its statements.
    auto reader = Connection::Open(m_path, 60000);
    const ReadScope read(*reader, ReadScope::Writes::EndIt, ReadScope::Lock::AtFirstRead,
                         ReadScope::Turns::Given);
    const dbtest::LockCounter locks(reader);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(SavedRows(*reader), 0);
    QCOMPARE(locks.Locks(), 1);
}

void TestTurns::stoppedWaiterIsPassedOverByRead()
{
    // A waiter that never takes its turn costs a long read a few locks
    // taken anew, and no wait; then none until no one is known to wait.
    auto reader = Connection::Open(m_path, 60000);
    const ReadScope read(*reader, ReadScope::Writes::EndIt, ReadScope::Lock::AtFirstRead,
                         ReadScope::Turns::Given);
    TurnFile waiter(m_path);
    waiter.Announce();
    const dbtest::LockCounter locks(reader);
    const fixture::WaitSpan span;
    for (int i = 0; i < 3 * TurnFile::kStaleYields; ++i)
        QCOMPARE(SavedRows(*reader), 0);
    QCOMPARE(locks.Locks(), 1 + TurnFile::kStaleYields);
    QCOMPARE(span.Waits(), 0);
    waiter.Withdraw();
    QCOMPARE(SavedRows(*reader), 0);
    waiter.Announce();
    QCOMPARE(SavedRows(*reader), 0);
    QCOMPARE(locks.Locks(), 2 + TurnFile::kStaleYields);
}

void TestTurns::turnFileNotMade_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("a folder that takes no files") << false;
    QTest::newRow("a full disk") << true;
}

void TestTurns::turnFileNotMade()
{
    // Where the turns' file can't be made the connection opens and waits
    // as without it: through its allowance to the busy error, or until the
    // holder lets go, and nothing else fails.
    QFETCH(bool, fullDisk);
    const QString folder = m_dir.filePath(QStringLiteral("closed"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/units.db");
    if (fullDisk) {
        if (!m_ownMounts)
            QSKIP("the system allows the test no disk of its own");
        // Room for the database alone: no other file can be made.
        QVERIFY(fixture::MountSmallDisk(folder, 4 << 20, 2));
    }
    QVERIFY(QFile::copy(m_template, path));
    const bool asOther = !fullDisk && ::geteuid() == 0;
    const auto restore = qScopeGuard([&] {
        if (asOther)
            ::setfsuid(0);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (fullDisk)
            fixture::UnmountSmallDisk(folder);
        QDir(folder).removeRecursively();
    });
    if (!fullDisk) {
        // Another user reaches the file, but the folder takes no files of it.
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        ::chmod(QFile::encodeName(path).constData(), 0666);
        if (asOther)
            ::setfsuid(65534);
    }
    QVERIFY(!TurnFile::Make(path));
    std::shared_ptr<Connection> conn;
    try {
        conn = Connection::Open(path, 60000);
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.description()));
    }
    ActionDeadline::SetBound(300);
    {
        const dbtest::ToolHoldsFile other(path);
        QVERIFY2(other.Held(), "the other process took no lock");
        const fixture::WaitSpan span;
        const ActionDeadline action;
        int code = 0;
        try {
            conn->OpenRecordset(QStringLiteral("SELECT Count(*) FROM t_Log"))->Field(0);
        } catch (const DbError &e) {
            code = e.code();
        }
        QCOMPARE(code & 0xff, int(SQLITE_BUSY));
        QVERIFY2(span.UsedUp(ActionDeadline::Bound()), qPrintable(span.Describe()));
    }
    {
        auto other = std::make_unique<dbtest::ToolHoldsFile>(path);
        QVERIFY2(other->Held(), "the other process took no lock");
        // The holder lets go at the first wait.
        conn->SetWaitObserver([&other] { other.reset(); });
        const fixture::WaitSpan span;
        const ActionDeadline action;
        QCOMPARE(conn->OpenRecordset(QStringLiteral("SELECT Count(*) FROM t_Log"))->Field(0).toInteger(), 2);
        QVERIFY(span.Waits() > 0);
        QVERIFY2(span.WithinAllowance(ActionDeadline::Bound()), qPrintable(span.Describe()));
        conn->SetWaitObserver({});
    }
    TurnFile saver(path);
    QVERIFY(!saver.OthersWaiting());
    conn->Close();
    QVERIFY(!QFileInfo::exists(TurnFile::PathOf(path)));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], kSaveOne) == 0)
        return SaveOne(QString::fromLocal8Bit(argv[2]));
    // While the process has one thread.
    const bool ownMounts = fixture::EnterOwnMounts();
    QCoreApplication app(argc, argv);
    TestTurns test(ownMounts);
    return QTest::qExec(&test, argc, argv);
}
#include "test_turns.moc"
