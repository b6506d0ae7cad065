// Turns between the program's connections: a waiter made known gets its
// turn beside a connection that saves back to back and beside a long read,
// a waiter that gave up, ended or stopped never holds a saver or a reader
// back, nor the others' turns, reads that must be of one state stay so, a
// turns' file deleted or replaced is followed by every connection, and
// where it can't be made waits are as without it.
#include "dbfixture.h"
#include "waitfixture.h"
#include "platform/base/smalldisk.h"

#include "platform/base/vlocale.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/forwardrows.h"
#include "platform/db/lockrequests.h"
#include "platform/db/recordset.h"
#include "platform/db/turns.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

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
    void waitersKnownApart_data();
    void waitersKnownApart();
    void stoppedWaiterStopsNoOthersTurns();
    void liveWaiterKeptOutIsNotPassedOver_data();
    void liveWaiterKeptOutIsNotPassedOver();
    void askingOftenCostsLittle();
    void waitEndedByAnotherErrorHoldsNoSaverBack();
    void turnsFileFollowed_data();
    void turnsFileFollowed();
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

// A save's pauses for waiters: its waits (by the deadline's count on this
// thread) before its first for the lock. Begun before each save.
class SavePauses
{
public:
    explicit SavePauses(Connection &conn)
    {
        conn.SetWaitObserver([this] {
            if (!m_atLock)
                m_atLock = ActionDeadline::ThreadTally();
        });
    }
    SavePauses(const SavePauses &) = delete;
    SavePauses &operator=(const SavePauses &) = delete;

    void Begin()
    {
        m_before = ActionDeadline::ThreadTally();
        m_atLock.reset();
    }
    // How many, and how long in all, up to its first wait for the lock (or
    // up to now, where it had none).
    struct Paused
    {
        qint64 waits = 0;
        double ms = 0;
    };
    Paused SoFar() const
    {
        const auto paused = m_atLock.value_or(ActionDeadline::ThreadTally());
        return {paused.waits - m_before.waits, (paused.waitedUs - m_before.waitedUs) / 1000.0};
    }
    // All it waited since it began, in ms.
    double WaitedMs() const { return (ActionDeadline::ThreadTally().waitedUs - m_before.waitedUs) / 1000.0; }

private:
    ActionDeadline::Tally m_before;
    std::optional<ActionDeadline::Tally> m_atLock;
};

// Another connection of this process saving back to back on a thread of its
// own, each transaction held for holdMs: the moment between two of its
// commits is a few microseconds. Its pauses for waiters are noted (the
// waits before its transaction's lock is asked for, by the deadline's
// count). One that never waits gives up at once where another holds the
// lock, and tries again.
class BackToBackSaver
{
public:
    using Clock = std::chrono::steady_clock;
    struct Pause
    {
        Clock::time_point at;
        double ms = 0;
    };

    BackToBackSaver(const QString &path, int holdMs, bool waits = true)
    {
        m_thread = std::thread([this, path, holdMs, waits] {
            auto conn = Connection::Open(path, waits ? 60000 : 0);
            SavePauses pauses(*conn);
            while (!m_stop) {
                pauses.Begin();
                const auto notePause = [&] {
                    const SavePauses::Paused paused = pauses.SoFar();
                    if (paused.waits > 0) {
                        const std::lock_guard lock(m_mutex);
                        m_pauses.push_back({Clock::now(), paused.ms});
                    }
                };
                try {
                    std::optional<TransactionScope> scope;
                    try {
                        scope.emplace(*conn);
                    } catch (const DbError &) {
                        notePause();
                        throw;
                    }
                    notePause();
                    conn->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (9, 'nebenher')"));
                    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                    scope->Commit();
                    ++m_saves;
                } catch (const DbError &e) {
                    if (waits || (e.code() & 0xff) != SQLITE_BUSY)
                        throw;
                }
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
    std::vector<Pause> Pauses() const
    {
        const std::lock_guard lock(m_mutex);
        return m_pauses;
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_saves{0};
    mutable std::mutex m_mutex;
    std::vector<Pause> m_pauses;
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

constexpr char kWaitSave[] = "--wait-save";
constexpr char kSaveRows[] = "--save-rows";

// A workstation's one save in one action of boundMs, through a connection
// opened before ("open" told): made once its input says so. 0 when it was
// saved.
int WaitSave(const QString &path, int boundMs)
{
    ActionDeadline::SetBound(boundMs);
    auto conn = Connection::Open(path, 60000);
    std::printf("open\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    try {
        const ActionDeadline action;
        TransactionScope scope(*conn);
        conn->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (8, 'angehalten')"));
        scope.Commit();
        return 0;
    } catch (const DbError &) {
        return 1;
    }
}

// A workstation saving one row at a time through a connection of its own,
// each save one action of boundMs, gapMs apart (a user's clicks): count
// saves, or (0) until its input ends. It tells each one ("saved <ms
// waited> <ms of it paused for waiters>" or "refused <ms waited> <why>"),
// then "done".
int SaveRows(const QString &path, int count, int boundMs, int gapMs)
{
    ActionDeadline::SetBound(boundMs);
    auto conn = Connection::Open(path, 60000);
    static std::atomic<bool> s_ended{false};
    std::thread([] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        s_ended = true;
    }).detach();
    SavePauses pauses(*conn);
    for (int i = 0; count > 0 ? i < count : !s_ended; ++i) {
        pauses.Begin();
        QString why;
        try {
            const ActionDeadline action;
            TransactionScope scope(*conn);
            conn->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (7, 'nebenan')"));
            scope.Commit();
        } catch (const DbError &e) {
            why = e.description();
        }
        const double waited = pauses.WaitedMs();
        const double paused = pauses.SoFar().ms;
        if (why.isEmpty())
            std::printf("saved %.1f %.1f\n", waited, paused);
        else
            std::printf("refused %.1f %s\n", waited, qPrintable(why));
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    std::printf("done\n");
    std::fflush(stdout);
    conn->Close();
    return 0;
}

// SaveRows in a process of its own, and what it told.
class Workstation
{
public:
    Workstation(const QString &path, int count, int boundMs, int gapMs)
    {
        m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSaveRows), path,
                                                                  QString::number(count), QString::number(boundMs),
                                                                  QString::number(gapMs)});
        m_process.waitForStarted();
    }
    ~Workstation() { Stop(); }
    Workstation(const Workstation &) = delete;
    Workstation &operator=(const Workstation &) = delete;

    // Reads what it tells until it has told that many saves (or is done):
    // false when it ended or fell silent first.
    bool Told(int saves)
    {
        while (m_saved + int(m_refused.size()) < saves && !m_done) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(30000))
                return false;
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line == QLatin1String("done")) {
                    m_done = true;
                } else if (line.startsWith(QLatin1String("saved "))) {
                    m_waits << line.section(QLatin1Char(' '), 1, 1).toDouble();
                    m_pauses << line.section(QLatin1Char(' '), 2, 2).toDouble();
                } else {
                    m_refused << line;
                }
                m_saved = int(m_waits.size());
            }
        }
        return m_saved + int(m_refused.size()) >= saves;
    }
    // Its input ends: one that saves until then ends.
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        m_process.waitForFinished(60000);
        Told(1 << 30);
    }
    qint64 Pid() const { return m_process.processId(); }
    int Saved() const { return m_saved; }
    const QStringList &Refused() const { return m_refused; }
    // The lock waits of the saves made, ms, and the pauses for waiters
    // among them.
    const QList<double> &Waits() const { return m_waits; }
    const QList<double> &Pauses() const { return m_pauses; }
    QString WaitsText() const
    {
        QStringList texts;
        for (double waited : m_waits)
            texts << QString::number(waited, 'f', 1);
        return texts.join(QLatin1Char(' '));
    }

private:
    QProcess m_process;
    int m_saved = 0;
    QStringList m_refused;
    QList<double> m_waits;
    QList<double> m_pauses;
    bool m_done = false;
};

// Whether every open of the turns' file in the process is the file at the
// path now (none deleted or replaced since), and there is one.
QString OpensOfTurnsFile(qint64 pid, const QString &turns)
{
    struct stat atPath {};
    if (::stat(QFile::encodeName(turns).constData(), &atPath) != 0)
        return QStringLiteral("no file at the path");
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    int opens = 0;
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        if (n <= 0 || !QString::fromLocal8Bit(target, n).startsWith(turns))
            continue;
        struct stat open {};
        if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &open) != 0)
            continue;
        if (open.st_dev != atPath.st_dev || open.st_ino != atPath.st_ino)
            return QStringLiteral("an open of another file: %1").arg(QString::fromLocal8Bit(target, n));
        ++opens;
    }
    return opens > 0 ? QString() : QStringLiteral("no open");
}

// The turns' file deleted (someone tidies the folder) or replaced by
// another (a sync tool puts its copy in place).
bool ChangeTurnsFile(const QString &turns, bool replaced)
{
    if (!replaced)
        return QFile::remove(turns);
    QFile sync(turns + QStringLiteral(".sync"));
    if (!sync.open(QIODevice::WriteOnly))
        return false;
    sync.close();
    return ::rename(QFile::encodeName(sync.fileName()).constData(), QFile::encodeName(turns).constData()) == 0;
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

void TestTurns::waitersKnownApart_data()
{
    // Several opens of the file are several waiters (a letter each) beside
    // one saver. "a": a's wait begins (a new waiter); "a.": it asks again
    // (it goes on; every ask here comes after at least one of the saver's
    // whole pauses); "a+": it is announced anew (a new waiter); "a-": its
    // wait ends (it got in, or failed for another reason). "rm", "mv": the
    // file is deleted, or replaced by another, and a second goes by. "turn
    // a* b / c": the saver pauses for a and b and passes over c; a takes its
    // turn in the pause, b lets it go by (stopped, or kept out by a holder
    // that takes no turns). A waiter that asks no more is a stopped one.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("two live waiters, each let in") << QStringList{"a", "b", "turn a* b*", "turn"};
    QTest::newRow("one stopped, one live")
        << QStringList{"s", "l", "turn s l*", "l", "turn s l*", "l", "turn s l*", "l", "turn l* / s", "l",
                       "turn l* / s", "turn / s"};
    // Asking on time all along, kept out by another's lock through five of
    // the saver's pauses: never taken for a stopped one.
    QTest::newRow("a live waiter kept out")
        << QStringList{"l", "turn l", "l.", "turn l", "l.", "turn l", "l.", "turn l", "l.", "turn l", "l.",
                       "turn l*", "turn"};
    QTest::newRow("a live waiter kept out beside a stopped one")
        << QStringList{"s", "l", "turn s l", "l.", "turn s l", "l.", "turn s l", "l.", "turn l / s", "l.",
                       "turn l / s", "l.", "turn l* / s", "turn / s"};
    QTest::newRow("the stopped one continued")
        << QStringList{"s", "l", "turn s l*", "turn s", "turn s", "turn / s", "turn / s", "s.", "turn s*", "turn"};
    QTest::newRow("a wait ended by another error") << QStringList{"a", "b", "a-", "turn b*", "turn"};
    QTest::newRow("announced anew") << QStringList{"a", "a+", "turn a*", "turn"};
    QTest::newRow("the passed-over one announced anew")
        << QStringList{"s", "turn s", "turn s", "turn s", "turn / s", "s+", "turn s", "s-", "turn"};
    QTest::newRow("the file deleted")
        << QStringList{"s", "a", "turn s a*", "a", "rm", "a.", "turn a*", "s.", "turn s*", "turn"};
    QTest::newRow("the file replaced")
        << QStringList{"s", "a", "turn s a*", "a", "mv", "a.", "turn a*", "s.", "turn s*", "turn"};
}

void TestTurns::waitersKnownApart()
{
    QFETCH(QStringList, steps);
    const QString turns = TurnFile::PathOf(QFileInfo(m_path).canonicalFilePath());
    TurnFile saver(m_path);
    std::map<QChar, std::unique_ptr<TurnFile>> waiters;
    const auto waiter = [&](QChar name) -> TurnFile & {
        auto &w = waiters[name];
        if (!w)
            w = std::make_unique<TurnFile>(m_path);
        return *w;
    };
    const auto nameOf = [&](qint64 slot) {
        for (const auto &[name, w] : waiters)
            if (w->Slot() == slot)
                return QString(name);
        return QStringLiteral("?");
    };
    for (const QString &step : steps) {
        const QString where = QStringLiteral("at \"%1\"").arg(step);
        if (step == QLatin1String("rm") || step == QLatin1String("mv")) {
            QVERIFY(ChangeTurnsFile(turns, step == QLatin1String("mv")));
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        } else if (step.startsWith(QLatin1String("turn"))) {
            QStringList pausedFor;
            QStringList passedOver;
            QStringList letIn;
            bool after = false;
            for (const QString &token : step.mid(4).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (token == QLatin1String("/"))
                    after = true;
                else if (after)
                    passedOver << token;
                else
                    pausedFor << token.left(1);
                if (!after && token.endsWith(QLatin1Char('*')))
                    letIn << token.left(1);
            }
            pausedFor.sort();
            passedOver.sort();
            QStringList seenFor;
            QStringList seenOver;
            for (const TurnFile::Waiter &w : saver.Waiters())
                (w.passedOver ? seenOver : seenFor) << nameOf(w.slot);
            seenFor.sort();
            seenOver.sort();
            QCOMPARE(seenFor.join(QLatin1Char(' ')) + QStringLiteral(" / ") + seenOver.join(QLatin1Char(' ')),
                     pausedFor.join(QLatin1Char(' ')) + QStringLiteral(" / ") + passedOver.join(QLatin1Char(' ')));
            // The live ones take their turn as soon as the saver pauses: at
            // its first wait, on its own thread, so that no thread of the
            // test starts too late for the pause on a busy machine.
            bool taken = false;
            ActionDeadline::SetThreadWaitHook([&] {
                if (std::exchange(taken, true))
                    return;
                for (const QString &name : letIn)
                    waiter(name.at(0)).Withdraw();
            });
            const auto noHook = qScopeGuard([] { ActionDeadline::SetThreadWaitHook({}); });
            const fixture::WaitSpan span;
            saver.LetWaitersIn();
            ActionDeadline::SetThreadWaitHook({});
            QVERIFY2(taken || letIn.isEmpty(), qPrintable(where + QStringLiteral(": the saver did not pause")));
            const bool whole = letIn.size() < pausedFor.size();
            QVERIFY2(span.UsedUp(TurnFile::kYieldMs) == whole, qPrintable(where + QLatin1Char(' ') + span.Describe()));
            QVERIFY2(span.WithinAllowance(TurnFile::kYieldMs), qPrintable(where + QLatin1Char(' ') + span.Describe()));
        } else {
            TurnFile &w = waiter(step.at(0));
            const QStringView what = QStringView(step).mid(1);
            if (what.isEmpty()) {
                w.Withdraw();
                w.Waiting();
                QVERIFY2(w.Announced(), qPrintable(where));
            } else if (what == QLatin1String(".")) {
                w.Waiting();
            } else if (what == QLatin1String("+")) {
                w.Announce();
            } else {
                w.Withdraw();
            }
        }
    }
    // Every open of the file follows the path (a waiter stopped in the
    // old one once it goes on).
    QCOMPARE(OpensOfTurnsFile(QCoreApplication::applicationPid(), turns), QString());
}

void TestTurns::stoppedWaiterStopsNoOthersTurns()
{
    // A workstation stopped in the middle of its wait (a debugger, a
    // suspended machine) beside one that saves back to back: another
    // workstation's saves get their turns all the same, once the saver has
    // passed the stopped one over; the stopped one, continued within its
    // allowance, gets in.
    ActionDeadline::SetBound(2000);
    QProcess stopped;
    stopped.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(kWaitSave), m_path, QStringLiteral("15000")});
    QVERIFY(stopped.waitForStarted());
    const auto end = qScopeGuard([&stopped] {
        ::kill(pid_t(stopped.processId()), SIGCONT);
        stopped.kill();
        stopped.waitForFinished();
    });
    while (!stopped.canReadLine() && stopped.waitForReadyRead(30000)) {
    }
    QCOMPARE(stopped.readLine().trimmed(), QByteArray("open"));
    {
        const dbtest::ToolHoldsFile tool(m_path);
        QVERIFY2(tool.Held(), "the other process took no lock");
        stopped.write("go\n");
        QVERIFY(stopped.waitForBytesWritten());
        QVERIFY(KnownToWait(m_path));
        QCOMPARE(::kill(pid_t(stopped.processId()), SIGSTOP), 0);
    }
    std::optional<BackToBackSaver> saver(std::in_place, m_path, 40);
    // The other workstation comes once the saver has passed the stopped
    // one over (or would have: three whole pauses).
    const auto wholePauses = [&saver] {
        const auto pauses = saver->Pauses();
        return std::count_if(pauses.begin(), pauses.end(),
                             [](const auto &pause) { return pause.ms >= TurnFile::kYieldMs * 0.9; });
    };
    for (int i = 0; i < 3000 && wholePauses() < TurnFile::kStaleYields; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Workstation other(m_path, 20, ActionDeadline::Bound(), 50);
    QVERIFY(other.Told(20));
    const auto othersDone = std::chrono::steady_clock::now();
    ::kill(pid_t(stopped.processId()), SIGCONT);
    QVERIFY(stopped.waitForFinished(30000));
    const bool stoppedSaved = stopped.exitStatus() == QProcess::NormalExit && stopped.exitCode() == 0;
    const auto pauses = saver->Pauses();
    saver.reset();
    // A whole pause while it was stopped is one the stopped waiter let go
    // by.
    int whole = 0;
    int forOthers = 0;
    int afterContinued = 0;
    for (const auto &pause : pauses) {
        if (pause.at > othersDone)
            ++afterContinued;
        else if (pause.ms >= TurnFile::kYieldMs * 0.9)
            ++whole;
        else
            ++forOthers;
    }
    qInfo("the other's saves: %d saved, %d refused, lock waits %s ms; the saver's pauses: %d whole, %d short "
          "while the other saved, %d after the stopped one went on",
          other.Saved(), int(other.Refused().size()), qPrintable(other.WaitsText()), whole, forOthers,
          afterContinued);
    QVERIFY2(other.Refused().isEmpty(), qPrintable(other.Refused().join(QLatin1Char('\n'))));
    // The other workstation passes the stopped one over as well, after as
    // many whole pauses of its own.
    int pausedWhole = 0;
    int waitedForSaver = 0;
    for (qsizetype i = 0; i < other.Waits().size(); ++i) {
        const double waited = other.Waits()[i];
        const double paused = other.Pauses()[i];
        QVERIFY2(waited < 500, qPrintable(QString::number(waited)));
        pausedWhole += paused >= TurnFile::kYieldMs * 0.9;
        waitedForSaver += waited - paused > 5;
    }
    QVERIFY2(pausedWhole <= TurnFile::kStaleYields, qPrintable(QString::number(pausedWhole)));
    QCOMPARE(whole, TurnFile::kStaleYields);
    // A save that waited for one of the saver's transactions was let in by
    // the saver's next pause (one may have found a gap by itself).
    QVERIFY2(forOthers + 2 >= waitedForSaver && waitedForSaver > 0,
             qPrintable(QStringLiteral("%1 pauses, %2 saves waited").arg(forOthers).arg(waitedForSaver)));
    QVERIFY(stoppedSaved);
}

void TestTurns::liveWaiterKeptOutIsNotPassedOver_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("save");
    QTest::newRow("a read, the file held alone by a plain tool") << "tool alone" << false;
    QTest::newRow("a save, a plain tool's write under way") << "tool writes" << true;
    QTest::newRow("a save, another connection's long transaction") << "connection" << true;
}

void TestTurns::liveWaiterKeptOutIsNotPassedOver()
{
    // A connection that waits for a holder that takes no turns of this
    // saver asks on time all along: through five of the saver's whole
    // pauses it is still due a turn, and it gets in once the holder lets go.
    QFETCH(QString, holder);
    QFETCH(bool, save);
    auto conn = Connection::Open(m_path, 60000);
    std::unique_ptr<dbtest::ToolHoldsFile> tool;
    std::shared_ptr<Connection> other;
    std::optional<TransactionScope> otherWrite;
    const auto letGo = [&] {
        tool.reset();
        if (otherWrite) {
            otherWrite->Commit();
            otherWrite.reset();
        }
    };
    if (holder == QLatin1String("connection")) {
        other = Connection::Open(m_path, 60000);
        otherWrite.emplace(*other);
        other->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (9, 'lange')"));
    } else {
        tool = std::make_unique<dbtest::ToolHoldsFile>(
            m_path, holder == QLatin1String("tool alone")
                        ? QByteArray("BEGIN EXCLUSIVE;")
                        : QByteArray("BEGIN; INSERT INTO t_Log (ItemFX, Text) VALUES (9, 'lange');"));
        QVERIFY2(tool->Held(), "the other process took no lock");
    }
    std::atomic<int> code{-1};
    std::thread waiter([&] {
        try {
            const ActionDeadline action;
            if (save)
                conn->Execute(QStringLiteral("INSERT INTO t_Log (ItemFX, Text) VALUES (7, 'nebenan')"));
            else
                conn->OpenRecordset(QStringLiteral("SELECT Count(*) FROM t_Log"))->Field(0);
            code = 0;
        } catch (const DbError &e) {
            code = e.code();
        }
    });
    const auto end = qScopeGuard([&] {
        letGo();
        if (waiter.joinable())
            waiter.join();
    });
    QVERIFY(KnownToWait(m_path));
    TurnFile saver(m_path);
    for (int pause = 1; pause <= 5; ++pause) {
        const QString where = QStringLiteral("pause %1").arg(pause);
        const fixture::WaitSpan span;
        saver.LetWaitersIn();
        QVERIFY2(span.UsedUp(TurnFile::kYieldMs), qPrintable(where + QLatin1Char(' ') + span.Describe()));
        const std::vector<TurnFile::Waiter> seen = saver.Waiters();
        QCOMPARE(seen.size(), std::size_t(1));
        QVERIFY2(!seen.front().passedOver, qPrintable(where));
    }
    letGo();
    waiter.join();
    QCOMPARE(code.load(), 0);
    QVERIFY(!saver.OthersWaiting());
}

void TestTurns::askingOftenCostsLittle()
{
    // A wait's asks come as often as every tenth of a millisecond: its mark
    // changes at most once every kMarkMs, a lock request each, whatever
    // the number of asks.
    TurnFile waiter(m_path);
    waiter.Waiting();
    QVERIFY(waiter.Announced());
    const LockRequestCounter requests;
    const auto begun = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i)
        waiter.Waiting();
    const qint64 spanMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun).count();
    QVERIFY2(requests.Count() <= 1 + spanMs / TurnFile::kMarkMs,
             qPrintable(QStringLiteral("%1 lock requests in %2 ms").arg(requests.Count()).arg(spanMs)));
    waiter.Withdraw();
}

void TestTurns::waitEndedByAnotherErrorHoldsNoSaverBack()
{
    // A save that waited, then failed for another reason (a key taken):
    // its connection is known to wait no more once the error is out.
    auto conn = Connection::Open(m_path, 60000);
    auto tool = std::make_unique<dbtest::ToolHoldsFile>(m_path);
    QVERIFY2(tool->Held(), "the other process took no lock");
    std::atomic<int> code{0};
    std::thread save([&] {
        try {
            conn->Execute(QStringLiteral("INSERT INTO t_Items (ItemID, Name) VALUES (1, 'doppelt')"));
        } catch (const DbError &e) {
            code = e.code();
        }
    });
    const bool known = KnownToWait(m_path);
    tool.reset();
    save.join();
    QVERIFY(known);
    QCOMPARE(code & 0xff, int(SQLITE_CONSTRAINT));
    TurnFile saver(m_path);
    QVERIFY(!saver.OthersWaiting());
    const fixture::WaitSpan span;
    saver.LetWaitersIn();
    QCOMPARE(span.Waits(), 0);
}

void TestTurns::turnsFileFollowed_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("deleted") << false;
    QTest::newRow("replaced by another file") << true;
}

void TestTurns::turnsFileFollowed()
{
    // Someone tidies the folder, or a sync tool puts its copy in place,
    // while a workstation saves back to back (never waiting itself) and
    // another saves beside it: soon both meet in the file now at
    // the path, as does a workstation that comes after, and no save is
    // refused.
    QFETCH(bool, replaced);
    const QString turns = TurnFile::PathOf(QFileInfo(m_path).canonicalFilePath());
    std::optional<BackToBackSaver> saver(std::in_place, m_path, 40, false);
    Workstation before(m_path, 0, ActionDeadline::DefaultBoundMs, 10);
    QVERIFY(before.Told(5));
    QVERIFY(ChangeTurnsFile(turns, replaced));
    Workstation after(m_path, 0, ActionDeadline::DefaultBoundMs, 10);
    // Saves go on until each has met the others in the file at the path
    // (deleted, it is there again once one waits, and the others look for
    // it once a second), counted in saves rather than in time: on a busy
    // machine a second holds fewer of them.
    QString saverOpens;
    QString beforeOpens;
    QString afterOpens;
    for (int save = 0; save < 300; ++save) {
        QVERIFY(before.Told(before.Saved() + int(before.Refused().size()) + 1));
        QVERIFY(after.Told(after.Saved() + int(after.Refused().size()) + 1));
        saverOpens = OpensOfTurnsFile(QCoreApplication::applicationPid(), turns);
        beforeOpens = OpensOfTurnsFile(before.Pid(), turns);
        afterOpens = OpensOfTurnsFile(after.Pid(), turns);
        if (saverOpens.isEmpty() && beforeOpens.isEmpty() && afterOpens.isEmpty())
            break;
    }
    const auto settled = std::chrono::steady_clock::now();
    QVERIFY(before.Told(before.Saved() + 10));
    QVERIFY(after.Told(after.Saved() + 10));
    before.Stop();
    after.Stop();
    const auto pauses = saver->Pauses();
    saver.reset();
    int pausesSince = 0;
    for (const auto &pause : pauses)
        pausesSince += pause.at > settled;
    qInfo("saved %d and %d, refused %d and %d; the saver's pauses once settled: %d of %d", before.Saved(),
          after.Saved(), int(before.Refused().size()), int(after.Refused().size()), pausesSince, int(pauses.size()));

    QVERIFY2(before.Refused().isEmpty(), qPrintable(before.Refused().join(QLatin1Char('\n'))));
    QVERIFY2(after.Refused().isEmpty(), qPrintable(after.Refused().join(QLatin1Char('\n'))));
    QCOMPARE(saverOpens, QString());
    QCOMPARE(beforeOpens, QString());
    QCOMPARE(afterOpens, QString());
    // They meet there: the saver lets the others in.
    QVERIFY(pausesSince > 0);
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
    QTest::addColumn<bool>("closedFile");
    QTest::newRow("a folder that takes no files") << false << false;
    QTest::newRow("a full disk") << true << false;
    QTest::newRow("a file no one may open") << false << true;
}

void TestTurns::turnFileNotMade()
{
    // Where the turns' file can't be made the connection opens and waits
    // as without it: through its allowance to the busy error, or until the
    // holder lets go, and nothing else fails.
    QFETCH(bool, fullDisk);
    QFETCH(bool, closedFile);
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
    const QString turns = TurnFile::PathOf(path);
    if (closedFile) {
        // Someone made it so: it is there, but no one may read it.
        QFile made(turns);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        ::chmod(QFile::encodeName(turns).constData(), 0);
    }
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
    if (closedFile) {
        // Left as it was: not written, nor opened up.
        struct stat left {};
        QCOMPARE(::stat(QFile::encodeName(turns).constData(), &left), 0);
        QCOMPARE(qint64(left.st_size), qint64(0));
        QCOMPARE(int(left.st_mode & 07777), 0);
    } else {
        QVERIFY(!QFileInfo::exists(turns));
    }
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], kSaveOne) == 0)
        return SaveOne(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], kWaitSave) == 0)
        return WaitSave(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc == 6 && qstrcmp(argv[1], kSaveRows) == 0)
        return SaveRows(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    // While the process has one thread.
    const bool ownMounts = fixture::EnterOwnMounts();
    QCoreApplication app(argc, argv);
    TestTurns test(ownMounts);
    return QTest::qExec(&test, argc, argv);
}
#include "test_turns.moc"
