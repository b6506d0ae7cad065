// The turns between workstations on one file, each workstation a process of
// its own:
//
// Waits through a whole allowance (5 s) for a file another process holds
// alone (a plain SQLite connection in an exclusive transaction): the
// program's wait beside SQLite's own busy time-out of the same length, one
// process waiting, then eight at once, in alternating rounds. Each wait's
// lock requests (counted through SQLite's system call seam, the turns' own
// among them: a count, not a time) and its processor time.
//
// A saver that saves back to back through the program's connection (one
// row a transaction, held holdMs), for a few seconds alone and as long
// beside one live waiter (another workstation saving one row per action,
// 50 ms apart, each action with its allowance; then one saving back to
// back too, where about half each is fair), in alternating pairs: the
// saver's commits a second beside the waiter as a ratio to the same alone,
// and the waiter's saves, refusals and longest wait.
//
// Targets, the program's side: every wait at most 250 lock requests; its
// processor time at most twice SQLite's (the median of the rounds' ratios,
// each round's waits beside SQLite's round next to it; the largest is
// printed too); the saver beside the live waiter at least half its rate
// alone (the pairs' median), and no save of the waiter refused.
//
// Every row carries the machine's load over its rounds. A control is this
// benchmark built from the code before a change: its waiters and savers
// take their turn in each round beside this build's, at the same load.
//
//   bench_turns [busy processes] [rounds] [control bench_turns|""] [one|eight|rate]
//
// Defaults: no busy processes (at rest), 16 rounds (16 single waits a side,
// and 16 / 4 rounds of eight: at least 32 waits a side), no control, every
// part (or only the one named).
#include "bench/core/benchdb.h"
#include "bench/startup/heldwait.h"
#include "bench/startup/saver.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using benchwait::kAllowanceMs;
constexpr int kMostRequests = 250;
constexpr double kMostCpuRatio = 2.0;
constexpr int kHoldMs = 5;
constexpr int kRateSeconds = 3;
// A live waiter's saves: as often as a user might click, and more.
constexpr int kLiveGapMs = 50;

// A line on standard input: the parent's go (empty when the input ended).
bool Go()
{
    std::string line;
    return bool(std::getline(std::cin, line));
}

void Say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// --save <file> <gap ms>: saves one row per action through the program's
// connection, each held kHoldMs, gapMs apart, from a line on its input
// until the input ends ("ready" first). Prints "saved <n> <refused> <s>
// <longest ms> <median ms>": the saves and their time from the action's
// begin to the commit.
int Save(const QString &file, int gapMs)
{
    auto conn = vlt::db::Connection::Open(file, 60000);
    Say("ready");
    Go();
    std::atomic<bool> ended{false};
    std::thread([&ended] {
        while (Go()) {
        }
        ended = true;
    }).detach();
    std::vector<double> times;
    int refused = 0;
    const auto t0 = Clock::now();
    while (!ended) {
        const auto begun = Clock::now();
        try {
            const vlt::db::ActionDeadline action;
            vlt::db::TransactionScope scope(*conn);
            conn->Execute(QStringLiteral("INSERT INTO t_Rows (Text) VALUES ('nebenher')"));
            std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs));
            scope.Commit();
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
        } catch (const vlt::db::DbError &) {
            ++refused;
        }
        if (gapMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const benchdb::Spread spread = benchdb::SpreadOf(times);
    std::printf("saved %zu %d %.3f %.1f %.1f\n", times.size(), refused, seconds, spread.max, spread.median);
    std::fflush(stdout);
    conn->Close();
    return 0;
}

// A process of this benchmark (or of the control's) and what it says.
class Child
{
public:
    Child(const QString &program, const QStringList &arguments) { m_process.start(program, arguments); }
    ~Child()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(60000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    // Its next line that begins with word; empty when none came.
    QByteArray Said(const char *word)
    {
        for (;;) {
            while (!m_process.canReadLine())
                if (!m_process.waitForReadyRead(60000))
                    return {};
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith(word))
                return line;
        }
    }
    void Tell()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten(10000);
    }
    void End() { m_process.closeWriteChannel(); }

private:
    QProcess m_process;
};

// A side of the comparisons: the waiter's kind and the binary that runs it.
struct Side
{
    QByteArray name;     // "program", "SQLite's busy time-out", "control"
    QString binary;
    bool program = true;
};

struct Wait
{
    double requests = 0;
    double cpuMs = 0;
};

// One round: processes waiting at once for the file another process holds;
// each one's wait, or none when one did not wait through to busy.
std::vector<Wait> WaitRound(const Side &side, const QString &self, const QString &file, int processes)
{
    std::vector<std::unique_ptr<Child>> waiters;
    const QString kind = side.program ? QStringLiteral("program") : QStringLiteral("sqlite");
    for (int i = 0; i < processes; ++i)
        waiters.push_back(std::make_unique<Child>(side.binary, QStringList{QStringLiteral("--wait"), kind, file}));
    bool sound = true;
    for (auto &w : waiters)
        sound = !w->Said("ready").isEmpty() && sound;
    Child holder(self, {QStringLiteral("--hold"), file});
    sound = !holder.Said("held").isEmpty() && sound;
    for (auto &w : waiters)
        w->Tell();
    std::vector<Wait> waits;
    for (auto &w : waiters) {
        const QList<QByteArray> fields = w->Said("waited").split(' ');
        if (fields.size() != 5 || fields[1].toLongLong() < 0 || fields[4] != "1"
            || fields[3].toDouble() < kAllowanceMs * 0.9) {
            sound = false;
            continue;
        }
        waits.push_back({fields[1].toDouble(), fields[2].toDouble()});
    }
    holder.End();
    return sound ? waits : std::vector<Wait>{};
}

QByteArray LoadText(const std::vector<double> &loads)
{
    return QByteArray::number(*std::min_element(loads.begin(), loads.end()), 'f', 1) + "-"
           + QByteArray::number(*std::max_element(loads.begin(), loads.end()), 'f', 1);
}

QByteArray Listed(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    QByteArray text;
    for (double v : values)
        text += (text.isEmpty() ? "" : " ") + QByteArray::number(v, 'f', 0);
    return text;
}

// Rounds of waits, each side once a round, the first side turning; the
// rows of each wait's lock requests and the processor time beside SQLite's.
bool CompareWaits(const std::vector<Side> &sides, const QString &self, const QString &file, int processes,
                  int rounds)
{
    std::vector<std::vector<double>> requests(sides.size());
    std::vector<std::vector<double>> cpu(sides.size());       // each wait's
    std::vector<std::vector<double>> roundCpu(sides.size());  // each round's, all its waiters
    std::vector<double> loads;
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const std::size_t s = (std::size_t(r) + k) % sides.size();
            const std::vector<Wait> waits = WaitRound(sides[s], self, file, processes);
            if (waits.empty()) {
                std::fprintf(stderr, "a wait did not last the allowance or did not end busy\n");
                return false;
            }
            double all = 0;
            for (const Wait &w : waits) {
                requests[s].push_back(w.requests);
                cpu[s].push_back(w.cpuMs);
                all += w.cpuMs;
            }
            roundCpu[s].push_back(all);
        }
        loads.push_back(benchdb::LoadAverage());
    }
    const QByteArray who = processes == 1 ? QByteArray("one process waits")
                                          : QByteArray::number(processes) + " processes wait at once";
    const QByteArray load = LoadText(loads);
    std::printf("%s through a whole allowance (%d ms) for a file another process holds, %d rounds [load %s]:\n",
                who.constData(), kAllowanceMs, rounds, load.constData());
    // SQLite's busy time-out is the second side.
    const std::size_t raw = 1;
    bool met = true;
    for (std::size_t s = 0; s < sides.size(); ++s) {
        const benchdb::Spread n = benchdb::SpreadOf(requests[s]);
        const benchdb::Spread c = benchdb::SpreadOf(cpu[s]);
        const long over = std::count_if(requests[s].begin(), requests[s].end(),
                                        [](double v) { return v > kMostRequests; });
        std::printf("  %s: lock requests of each wait (%zu): %s\n", sides[s].name.constData(), requests[s].size(),
                    Listed(requests[s]).constData());
        std::printf("  %s: lock requests min %.0f, median %.0f, max %.0f, %ld over %d; processor time a wait "
                    "median %.2f ms, max %.2f ms",
                    sides[s].name.constData(), *std::min_element(requests[s].begin(), requests[s].end()), n.median,
                    n.max, over, kMostRequests, c.median, c.max);
        if (s == raw) {
            std::printf("\n");
            continue;
        }
        // Each round's processor time beside SQLite's round next to it.
        std::vector<double> ratios;
        for (std::size_t i = 0; i < roundCpu[s].size(); ++i)
            ratios.push_back(roundCpu[s][i] / roundCpu[raw][i]);
        const benchdb::Spread ratio = benchdb::SpreadOf(ratios);
        // Each wait beside the median wait of SQLite's.
        const double worst = c.max / benchdb::SpreadOf(cpu[raw]).median;
        std::printf("; processor time beside SQLite's: rounds median %.2fx, max %.2fx; longest wait %.2fx "
                    "SQLite's median wait\n",
                    ratio.median, ratio.max, worst);
        const QByteArray measure = "lock requests of each whole-allowance wait, " + who + ", " + sides[s].name
                                   + " (count, not ms; median, raw: SQLite's busy time-out) [load " + load
                                   + "; max " + QByteArray::number(n.max, 'f', 0) + "]";
        benchdb::Result(measure.constData(), 0, n.median, benchdb::SpreadOf(requests[raw]).median,
                        "every wait at most 250");
        const QByteArray cpuMeasure = "processor time of a whole-allowance wait, " + who + ", " + sides[s].name
                                      + " (ms, median; ratio: rounds' median, raw: SQLite's busy time-out) [load "
                                      + load + "; rounds' max " + QByteArray::number(ratio.max, 'f', 2) + "x]";
        benchdb::Result(cpuMeasure.constData(), 0, c.median, benchdb::SpreadOf(cpu[raw]).median, "at most 2x raw",
                        ratio.median);
        if (sides[s].name == "program")
            met = met && n.max <= kMostRequests && ratio.median <= kMostCpuRatio;
    }
    return met;
}

struct Saves
{
    double perSecond = 0;
    int refused = 0;
    double longestMs = 0;
    double medianMs = 0;
    int saves = 0;
};

Saves SavesOf(const QByteArray &line)
{
    const QList<QByteArray> f = line.split(' ');
    if (f.size() != 6)
        return {-1};
    const double seconds = f[3].toDouble();
    return {seconds > 0 ? f[1].toDouble() / seconds : -1, f[2].toInt(), f[4].toDouble(), f[5].toDouble(),
            f[1].toInt()};
}

// The saver for kRateSeconds, alone or beside one live waiter (a
// workstation saving gapMs apart): what each saved.
std::pair<Saves, Saves> RateRound(const Side &side, const QString &file, bool withWaiter, int gapMs)
{
    Child saver(side.binary, {QStringLiteral("--save"), file, QStringLiteral("0")});
    std::unique_ptr<Child> waiter;
    if (withWaiter)
        waiter = std::make_unique<Child>(side.binary,
                                         QStringList{QStringLiteral("--save"), file, QString::number(gapMs)});
    if (saver.Said("ready").isEmpty() || (waiter && waiter->Said("ready").isEmpty()))
        return {{-1}, {-1}};
    saver.Tell();
    if (waiter)
        waiter->Tell();
    std::this_thread::sleep_for(std::chrono::seconds(kRateSeconds));
    saver.End();
    if (waiter)
        waiter->End();
    const Saves saved = SavesOf(saver.Said("saved"));
    return {saved, waiter ? SavesOf(waiter->Said("saved")) : Saves{}};
}

bool CompareRates(const std::vector<Side> &sides, const QString &file, int rounds, int gapMs, bool targeted)
{
    bool met = true;
    for (const Side &side : sides) {
        if (!side.program)
            continue;
        std::vector<double> alone, beside, ratios, loads, waiterRates, waiterLongest;
        int refused = 0;
        int waiterRefused = 0;
        for (int r = 0; r < rounds; ++r) {
            Saves a, b, w;
            for (int k = 0; k < 2; ++k) {
                if ((r + k) % 2 == 0)
                    a = RateRound(side, file, false, gapMs).first;
                else
                    std::tie(b, w) = RateRound(side, file, true, gapMs);
            }
            if (a.perSecond <= 0 || b.perSecond <= 0 || w.perSecond < 0) {
                std::fprintf(stderr, "a saver saved nothing\n");
                return false;
            }
            alone.push_back(a.perSecond);
            beside.push_back(b.perSecond);
            ratios.push_back(b.perSecond / a.perSecond);
            refused += a.refused + b.refused;
            waiterRefused += w.refused;
            waiterRates.push_back(w.perSecond);
            waiterLongest.push_back(w.longestMs);
            loads.push_back(benchdb::LoadAverage());
        }
        const QByteArray load = LoadText(loads);
        const benchdb::Spread ratio = benchdb::SpreadOf(ratios);
        std::printf("%s: a saver back to back (each transaction held %d ms) for %d s alone and beside one live "
                    "waiter saving %d ms apart, %d pairs [load %s]:\n",
                    side.name.constData(), kHoldMs, kRateSeconds, gapMs, rounds, load.constData());
        std::printf("  saver's commits a second alone median %.1f, beside the waiter median %.1f; ratio of pairs "
                    "median %.2f, min %.2f; saver refused %d\n",
                    benchdb::Median(alone), benchdb::Median(beside), ratio.median,
                    *std::min_element(ratios.begin(), ratios.end()), refused);
        std::printf("  the waiter: %.1f saves a second (median), %d refused, longest save %.1f ms\n",
                    benchdb::Median(waiterRates), waiterRefused,
                    *std::max_element(waiterLongest.begin(), waiterLongest.end()));
        const QByteArray measure = "a back-to-back saver's commits a second beside one live waiter saving "
                                   + QByteArray::number(gapMs) + " ms apart, " + side.name
                                   + " (not ms; raw: the saver alone; ratio: pairs' median) [load " + load
                                   + "; min ratio "
                                   + QByteArray::number(*std::min_element(ratios.begin(), ratios.end()), 'f', 2)
                                   + "; the waiter " + QByteArray::number(benchdb::Median(waiterRates), 'f', 1)
                                   + " a second, " + QByteArray::number(waiterRefused) + " refused]";
        benchdb::Result(measure.constData(), 0, benchdb::Median(beside), benchdb::Median(alone),
                        targeted ? "at least 0.5x alone" : "none (two savers share the file)", ratio.median);
        if (targeted && side.name == "program")
            met = met && ratio.median >= 0.5 && waiterRefused == 0;
    }
    return met;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (const std::optional<int> part = benchwait::ChildPart(args, "t_Rows"))
        return *part;
    if (args.size() == 4 && args[1] == QLatin1String("--save"))
        return Save(args[2], args[3].toInt());
    const int burners = args.size() > 1 ? qMax(0, args[1].toInt()) : 0;
    const int rounds = args.size() > 2 ? qMax(1, args[2].toInt()) : 16;
    const QString control = args.size() > 3 ? args[3] : QString();
    const QString part = args.size() > 4 ? args[4] : QString();
    const auto runs = [&part](const char *name) { return part.isEmpty() || part == QLatin1String(name); };
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const QString file = work.filePath(QStringLiteral("turns.db"));
    {
        sqlite3 *db = nullptr;
        benchdb::Check(sqlite3_open(QFile::encodeName(file).constData(), &db), db, "create");
        benchdb::Exec(db, "CREATE TABLE t_Rows (RowID INTEGER PRIMARY KEY, Text TEXT)");
        sqlite3_close(db);
    }
    std::vector<Side> sides = {{"program", self, true}, {"SQLite's busy time-out", self, false}};
    if (!control.isEmpty())
        sides.push_back({"control", control, true});

    const benchdb::ProcessorLoad burning(burners);
    std::printf("bench_turns: %d busy processes beside, %d rounds%s\n", burners, rounds,
                control.isEmpty() ? "" : qPrintable(QStringLiteral(", control ") + control));
    const bool one = !runs("one") || CompareWaits(sides, self, file, 1, rounds);
    const bool eight = !runs("eight") || CompareWaits(sides, self, file, 8, std::max(2, rounds / 4));
    // A workstation whose user saves often, then a second back-to-back
    // saver (the two share the file: about half each is fair).
    bool rate = true;
    if (runs("rate")) {
        rate = CompareRates(sides, file, std::max(2, rounds / 4), kLiveGapMs, true);
        CompareRates(sides, file, std::max(2, rounds / 4), 0, false);
    }
    std::printf("targets %s\n", one && eight && rate ? "met" : "NOT met");
    return one && eight && rate ? 0 : 2;
}
