// Start to main window shown: starts the built program on a copy of the
// program folder with the delivered database, as it was delivered for every
// run, and takes the time from the start of the process to the main window's
// first turn of the event loop after it showed. The program then quits
// through its quit button (not timed). Each run times the first start on the
// delivered database (which adds the administrator account, with its password
// hash) and a later start on the database that start left.
//
// Then one wait through a whole allowance (5 s) for the file while another
// process holds it alone: the program's wait beside SQLite's own busy
// time-out (5 s) on the same file, each in a process of its own, in
// alternating pairs: the lock requests each made (counted through SQLite's
// system call seam, not timed) and the processor time of the wait; then the
// same with eight processes waiting at once.
//
// Then starts in rounds of four: on the quiet file, while another
// workstation saves reservations non-stop (another process, bench_saver,
// saving through the program's own save and holding the program's shared
// lock as a running program does, one reservation with its object per
// transaction), and twice while the same saves go to a copy of the file
// (what the saves' disk and processor work alone cost a start, without a
// lock shared), the start beside the saves to the file between those two:
// their mean is the same start at the same moment, and the two differ by
// the machine's own spread, which a ratio of one start to another can't be
// finer than. A
// start that ends with a box or without its main window is refused and
// counted; the target is none. Both sides are measured: the start, and the
// saver's longest wait between two of its commits while the start ran
// (after the saves to the file an untimed start takes what they saved into
// the search index, so that no timed start does that work for another);
// each start's time is parted into processor time, time waiting for a
// processor and time waiting for the database's lock.
//
//   bench_startup [runs] [program folder] [reservations] [rounds] [load] [rows]
//
// Defaults 10, the build's program folder as delivered, the delivered
// database, 20 rounds and no load; with a number of reservations the
// benchmarks' database of 200 objects takes its place; load is a number of
// busy processes beside everything (twice the cores for a busy machine);
// "rows" has the saver save bare rows, its shortest transactions. A
// program folder of an earlier build is the control: its program takes no
// turns, and the saver, finding no one known to wait, takes none either.
// The time from the main window to the end of the process is the shutdown's.
//
// The platform is the environment's (QT_QPA_PLATFORM; offscreen when unset).
#include "bench/core/benchdb.h"
#include "bench/startup/heldwait.h"
#include "bench/startup/launch.h"
#include "bench/startup/saver.h"
#include "bench/startup/station.h"
#include "core/app/programfixture.h"
#include "platform/db/actiondeadline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Run
{
    double shown = -1;   // ms from the start to the main window, -1 when it didn't show
    double closed = -1;  // ms from the main window to the end of the process (the shutdown)
    double peakMB = 0;   // the program's peak memory when its main window showed, 0 when unread
    double cpuMs = 0;    // processor time of all its threads until then
    double queuedMs = 0; // time they were ready to run but waited for a processor
    double lockMs = 0;   // its main thread's waits for the database's lock
    int lockWaits = 0;
    Clock::time_point began;
    Clock::time_point shownAt;
};

// Processor time and run-queue time of all threads of a running process,
// in ms (the scheduler's own counts); zeros when they can't be read.
std::pair<double, double> ScheduledOf(qint64 pid)
{
    double cpu = 0, queued = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        if (fields.size() >= 2) {
            cpu += fields[0].toDouble() / 1e6;
            queued += fields[1].toDouble() / 1e6;
        }
    }
    return {cpu, queued};
}

// A number the program wrote after "name=" on its line, 0 when not there.
double FieldOf(const QByteArray &line, const QByteArray &name)
{
    const int at = line.indexOf(' ' + name + '=');
    if (at < 0)
        return 0;
    const int from = at + int(name.size()) + 2;
    int to = from;
    while (to < line.size() && line[to] >= '0' && line[to] <= '9')
        ++to;
    return line.mid(from, to - from).toDouble();
}

Run TimeOneStart(const QString &folder)
{
    QProcess program;
    QElapsedTimer clock;
    Run run;
    run.began = Clock::now();
    clock.start();
    StartBuiltProgram(program, folder);
    QByteArray err;
    while (run.shown < 0 && program.waitForReadyRead(300000)) {
        err += program.readAllStandardError();
        if (err.contains("main window shown=1")) {
            run.shown = double(clock.nsecsElapsed()) / 1e6;
            run.shownAt = Clock::now();
            run.peakMB = benchdb::PeakMemoryMB(pid_t(program.processId()));
            std::tie(run.cpuMs, run.queuedMs) = ScheduledOf(program.processId());
            const QByteArray line = err.mid(err.indexOf("main window shown=1"));
            run.lockWaits = int(FieldOf(line, "waits"));
            run.lockMs = FieldOf(line, "waited_us") / 1000;
        }
    }
    program.waitForFinished(60000);
    run.closed = double(clock.nsecsElapsed()) / 1e6 - run.shown;
    // A box on the way (an error dialog; under the tests' mode it is noted
    // and closed) fails the start as an ended one does.
    if (run.shown < 0 || program.exitCode() != 0 || err.contains("modal form was shown")) {
        std::fprintf(stderr, "the start failed:\n%s\n", err.constData());
        return {};
    }
    return run;
}

// ---- one wait through a whole allowance, in processes of their own

using benchwait::kAllowanceMs;

struct Waits
{
    double requests = 0;   // lock requests of all the processes
    double cpuMs = 0;      // their processor time in all
    double waitedMs = 0;   // the longest wait
    bool sound = true;     // every one waited through to busy
};

// One round: processes waiting at once, the program's or SQLite's, for the
// file another process holds alone.
Waits WaitRound(bool program, const QString &file, int processes)
{
    Waits waits;
    const QString self = QCoreApplication::applicationFilePath();
    const QString kind = program ? QStringLiteral("program") : QStringLiteral("sqlite");
    std::vector<std::unique_ptr<QProcess>> waiters;
    const auto said = [](QProcess &p, const char *word) {
        for (QByteArray line; !(line = benchstation::ReadLine(p, 60000)).isEmpty();)
            if (line.startsWith(word))
                return line;
        return QByteArray();
    };
    for (int i = 0; i < processes; ++i) {
        waiters.push_back(std::make_unique<QProcess>());
        waiters.back()->start(self, {QStringLiteral("--wait"), kind, file});
    }
    for (auto &w : waiters)
        if (said(*w, "ready").isEmpty())
            waits.sound = false;
    QProcess holder;
    holder.start(self, {QStringLiteral("--hold"), file});
    if (said(holder, "held").isEmpty())
        waits.sound = false;
    // Written at once to all (QProcess writes a buffer only when asked to).
    for (auto &w : waiters) {
        w->write("go\n");
        w->waitForBytesWritten(10000);
    }
    for (auto &w : waiters) {
        const QList<QByteArray> fields = said(*w, "waited").trimmed().split(' ');
        w->waitForFinished(60000);
        if (fields.size() != 5 || fields[1].toLongLong() < 0 || fields[4] != "1") {
            waits.sound = false;
            continue;
        }
        waits.requests += fields[1].toDouble();
        waits.cpuMs += fields[2].toDouble();
        waits.waitedMs = std::max(waits.waitedMs, fields[3].toDouble());
    }
    holder.closeWriteChannel();
    holder.waitForFinished(60000);
    return waits;
}

// Rounds of the program's waits beside SQLite's, which goes first
// alternating; the rows of their lock requests and processor time.
bool CompareWaits(const QString &file, int processes, int pairs, int reservations)
{
    std::vector<double> requests[2], cpu[2];
    std::vector<double> loads;
    for (int i = 0; i < pairs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool program = (i + k) % 2 == 0;
            const Waits w = WaitRound(program, file, processes);
            if (!w.sound || w.waitedMs < kAllowanceMs * 0.9) {
                std::fprintf(stderr, "a wait did not last the allowance or did not end busy\n");
                return false;
            }
            requests[program ? 0 : 1].push_back(w.requests);
            cpu[program ? 0 : 1].push_back(w.cpuMs);
        }
        loads.push_back(benchdb::LoadAverage());
    }
    const QByteArray who = processes == 1 ? QByteArray("one process waits")
                                          : QByteArray::number(processes) + " processes wait at once";
    const auto spread = [](const std::vector<double> &v) { return benchdb::SpreadOf(v); };
    const double requestRatio = benchdb::MedianRatio(requests[0], requests[1]);
    const double cpuRatio = benchdb::MedianRatio(cpu[0], cpu[1]);
    std::printf("%s through a whole allowance (%d ms) for a file another process holds, %d pairs, load %.1f to "
                "%.1f:\n",
                who.constData(), kAllowanceMs, pairs, *std::min_element(loads.begin(), loads.end()),
                *std::max_element(loads.begin(), loads.end()));
    std::printf("  lock requests in all: program median %.0f (max %.0f), SQLite's busy time-out median %.0f (max "
                "%.0f), ratio of pairs %.2f\n",
                spread(requests[0]).median, spread(requests[0]).max, spread(requests[1]).median,
                spread(requests[1]).max, requestRatio);
    std::printf("  processor time in all: program median %.1f ms (max %.1f), SQLite's busy time-out median %.1f ms "
                "(max %.1f), ratio of pairs %.2f\n",
                spread(cpu[0]).median, spread(cpu[0]).max, spread(cpu[1]).median, spread(cpu[1]).max, cpuRatio);
    const double mostRequests = 250.0 * processes;
    const QByteArray requestTarget = "at most " + QByteArray::number(int(mostRequests)) + " (250 a wait)";
    benchdb::Result(("lock requests of a whole-allowance wait for a held file, " + who
                     + " (count, not ms; raw: SQLite's busy time-out)")
                        .constData(),
                    reservations, spread(requests[0]).median, spread(requests[1]).median, requestTarget.constData(),
                    requestRatio);
    benchdb::Result(("processor time of a whole-allowance wait for a held file, " + who
                     + " (raw: SQLite's busy time-out)")
                        .constData(),
                    reservations, spread(cpu[0]).median, spread(cpu[1]).median, "at most 3x raw", cpuRatio);
    return spread(requests[0]).max <= mostRequests && cpuRatio <= 3.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (const std::optional<int> part = benchwait::ChildPart(args, "tbl_Settings"))
        return *part;
    const int runs = args.size() > 1 ? qMax(1, args[1].toInt()) : 10;
    const QString dist = args.size() > 2 && !args[2].isEmpty() ? args[2] : QStringLiteral(VLT_DIST_DIR);
    const int reservations = args.size() > 3 ? qMax(0, args[3].toInt()) : 0;
    const int pairs = args.size() > 4 ? qMax(0, args[4].toInt()) : 20;
    const int burners = args.size() > 5 ? qMax(0, args[5].toInt()) : 0;
    const bool bareRows = args.size() > 6 && args[6] == QLatin1String("rows");
    const benchdb::ProcessorLoad burning(burners);

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const QString folder = work.filePath(QStringLiteral("program"));
    if (!QDir().mkpath(folder))
        return 1;
    QString failed;
    if (!fixture::CopyProgramFolder(dist, folder, &failed)) {
        std::fprintf(stderr, "can't copy %s\n", qPrintable(failed));
        return 1;
    }
    const QString db = QDir(folder).filePath(QStringLiteral("Data/data.mdb"));
    QString delivered = QDir(dist).filePath(QStringLiteral("Data/data.mdb"));
    if (reservations > 0) {
        // The benchmarks' database of 200 objects in place of the delivered one.
        delivered = work.filePath(QStringLiteral("large.mdb"));
        benchdb::PopulateReservations(delivered, reservations, 200);
        benchdb::AddVenue(delivered, 200);
    }

    std::vector<double> first;
    std::vector<double> later;
    std::vector<double> closing;
    std::vector<double> peaks;
    for (int i = 0; i < runs; ++i) {
        // Every run on the database as delivered.
        QFile::remove(db);
        QFile::remove(db + QStringLiteral(".lock"));
        QFile::remove(QDir(folder).filePath(QStringLiteral("Data/data_bak.mdb")));
        if (!QFile::copy(delivered, db))
            return 1;
        QFile::setPermissions(db, QFile::permissions(db) | QFile::WriteOwner);
        const Run one = TimeOneStart(folder);
        const Run again = one.shown < 0 ? Run{} : TimeOneStart(folder);
        if (one.shown < 0 || again.shown < 0)
            return 1;
        first.push_back(one.shown);
        later.push_back(again.shown);
        closing.push_back(one.closed);
        closing.push_back(again.closed);
        peaks.push_back(again.peakMB);
    }
    const auto report = [](const char *what, std::vector<double> &times, const char *target) {
        std::sort(times.begin(), times.end());
        std::printf("%s, %zu runs: min %.1f ms, median %.1f ms, max %.1f ms (target %s)\n", what, times.size(),
                    times.front(), times[times.size() / 2], times.back(), target);
        return times[times.size() / 2];
    };
    std::printf("database: %s\n", reservations > 0 ? qPrintable(QStringLiteral("%1 reservations on 200 objects")
                                                                   .arg(reservations))
                                                     : "as delivered");
    const double medianFirst = report("first start to main window shown", first, "< 1000 ms");
    const double medianLater = report("later start to main window shown", later, "< 1000 ms");
    const double medianClose = report("main window shown to the end of the process (shutdown, no compaction due)",
                                      closing, "< 1500 ms");
    std::sort(peaks.begin(), peaks.end());
    const double peak = peaks[peaks.size() / 2];
    std::printf("the program's peak memory at its main window (later start): median %.0f MB (target < 150 MB)\n",
                peak);
    // One whole-allowance wait for the file another process holds: the
    // program's beside SQLite's busy time-out, one process, then eight.
    const bool oneMet = CompareWaits(db, 1, 5, reservations);
    const bool eightMet = CompareWaits(db, 8, 3, reservations);
    const bool waitsMet = oneMet && eightMet;

    // Starts beside another workstation's saves, on the database the starts
    // above left: the first start's work is done; the saves' keys for the
    // search index are what a start may catch up.
    std::vector<double> quiet, contended, elsewhere;
    std::vector<double> besideRatios, elsewhereRatios, fileToCopy;
    std::vector<double> gapBeside, gapElsewhere, loads;
    const QString copy = db + QStringLiteral(".other.mdb");
    QFile::remove(copy);
    if (pairs > 0 && !QFile::copy(db, copy))
        return 1;
    int saves = 0;
    double savingMs = 0;
    int refusedBeside = 0, refusedCopy = 0, refusedQuiet = 0;
    std::vector<std::array<Run, 4>> rounds;
    for (int i = 0; i < pairs; ++i) {
        Run alone;
        Run beside;
        Run besideCopy;
        Run besideCopyAgain;
        double gapFile = 0, gapCopy = 0, gapCopyAgain = 0;
        // A start while the saves go on, with the saver's longest wait between
        // two commits while it ran (the saver warmed up before, and its next
        // commit after, so every gap the start overlaps is closed).
        const auto startBeside = [&](const QString &saved, Run &run, double &gap) {
            benchdb::SaverProcess saver(saved, bareRows);
            if (!saver.CommittedAfter(Clock::now())) {
                std::fprintf(stderr, "the saver saved nothing\n");
                std::exit(1);
            }
            run = TimeOneStart(folder);
            if (run.shown < 0 || !saver.CommittedAfter(run.shownAt)) {
                run = {};
                return;
            }
            gap = saver.LongestGap(run.began, run.shownAt);
            if (saved == db) {
                saves += saver.Saves();
                savingMs += std::chrono::duration<double, std::milli>(run.shownAt - run.began).count();
            }
        };
        // The start beside the saves to the file comes between the two
        // beside a copy, whose mean is the same start at the same moment
        // (the machine's speed drifts over seconds); the quiet start takes
        // each place in turn.
        const std::function<void()> starts[] = {
            [&] { alone = TimeOneStart(folder); },
            [&] {
                startBeside(db, beside, gapFile);
                // An untimed start after the saver ends takes the saved
                // reservations into the search index, so the next start
                // finds the file as a start left it, as every other start
                // of the round does.
                if (TimeOneStart(folder).shown < 0)
                    std::fprintf(stderr, "the start after the saves failed\n");
            },
            [&] { startBeside(copy, besideCopy, gapCopy); },
            [&] { startBeside(copy, besideCopyAgain, gapCopyAgain); },
        };
        // quiet 0, the file 1, a copy 2, again a copy 3
        static constexpr int kOrders[4][4] = {{0, 2, 1, 3}, {2, 1, 3, 0}, {3, 1, 2, 0}, {0, 3, 1, 2}};
        for (const int k : kOrders[i % 4])
            starts[k]();
        refusedQuiet += alone.shown < 0;
        refusedBeside += beside.shown < 0;
        refusedCopy += besideCopy.shown < 0 || besideCopyAgain.shown < 0;
        loads.push_back(benchdb::LoadAverage());
        if (alone.shown < 0 || beside.shown < 0 || besideCopy.shown < 0 || besideCopyAgain.shown < 0)
            continue;
        rounds.push_back({alone, beside, besideCopy, besideCopyAgain});
        const double copies = (besideCopy.shown + besideCopyAgain.shown) / 2;
        quiet.push_back(alone.shown);
        contended.push_back(beside.shown);
        elsewhere.push_back(besideCopy.shown);
        elsewhere.push_back(besideCopyAgain.shown);
        besideRatios.push_back(beside.shown / alone.shown);
        elsewhereRatios.push_back(copies / alone.shown);
        fileToCopy.push_back(beside.shown / copies);
        gapBeside.push_back(gapFile);
        gapElsewhere.push_back(gapCopy);
        gapElsewhere.push_back(gapCopyAgain);
    }
    QFile::remove(copy);
    double ratio = 0;
    bool startsMet = true;
    if (pairs > 0 && quiet.empty()) {
        std::printf("every start beside the saves was refused: %d of %d beside the saves to the file, %d of %d "
                    "beside the saves to a copy, %d of %d on the quiet file\n",
                    refusedBeside, pairs, refusedCopy, pairs, refusedQuiet, pairs);
        benchdb::Result("starts refused beside another workstation's non-stop saves to the file (count)",
                        reservations, refusedBeside, refusedCopy, "0");
        return 2;
    }
    if (pairs > 0) {
        const double loadLow = *std::min_element(loads.begin(), loads.end());
        const double loadHigh = *std::max_element(loads.begin(), loads.end());
        std::printf("starts in rounds (quiet, beside saves to the file, twice beside saves to a copy), %d rounds, "
                    "load %.1f to %.1f, %d busy processes beside, the saver saving %s\n",
                    pairs, loadLow, loadHigh, burners, bareRows ? "bare rows" : "through the program's save");
        std::printf("refused: %d of %d beside the saves to the file, %d of %d beside the saves to a copy, %d of %d on "
                    "the quiet file\n",
                    refusedBeside, pairs, refusedCopy, pairs, refusedQuiet, pairs);
        std::printf("another workstation saved %d reservations in %.1f s of starts, %.0f a second\n", saves,
                    savingMs / 1000, saves * 1000.0 / std::max(savingMs, 1.0));
        const double medianQuiet = report("later start on the quiet file", quiet, "-");
        const double medianContended =
            report("later start while another workstation saves non-stop to the file", contended, "-");
        const double medianElsewhere =
            report("later start while the same saves go to a copy of the file", elsewhere, "-");
        const benchdb::Spread ratios = benchdb::SpreadOf(fileToCopy);
        ratio = ratios.median;
        const double worst = ratios.max;
        // The machine's own spread: the larger of the two starts beside a
        // copy over the smaller.
        std::vector<double> spreadOfCopies;
        for (const auto &round : rounds) {
            const double r = round[3].shown / round[2].shown;
            spreadOfCopies.push_back(std::max(r, 1 / r));
        }
        const benchdb::Spread machine = benchdb::SpreadOf(spreadOfCopies);
        std::printf("ratios of the %zu rounds without a refusal: beside the saves to the file / the mean of the two "
                    "beside a copy median %.2f, max %.2f (target: each < 1.5), to the file / quiet %.2f, to a copy / "
                    "quiet %.2f; the two starts beside saves to a copy, the longer / the shorter: median %.2f, max "
                    "%.2f\n",
                    fileToCopy.size(), ratio, worst, benchdb::SpreadOf(besideRatios).median,
                    benchdb::SpreadOf(elsewhereRatios).median, machine.median, machine.max);
        // Where each start's time went: on a processor, waiting for one, and
        // waiting for the database's lock (the rest is the program's other
        // waits: its files, the display).
        std::printf("each round: start ms = processor + waiting for a processor + waiting for the lock "
                    "(waits), quiet | beside saves to the file | beside saves to a copy | again beside saves to "
                    "a copy; file / the two copies' mean, copy again / copy\n");
        std::vector<double> lockWaited, lockShare;
        for (std::size_t n = 0; n < rounds.size(); ++n) {
            const auto &round = rounds[n];
            for (const Run &run : round)
                std::printf("  %7.1f = %6.1f + %6.1f + %6.1f (%3d) |", run.shown, run.cpuMs, run.queuedMs,
                            run.lockMs, run.lockWaits);
            std::printf(" %.2f, %.2f\n", fileToCopy[n], round[3].shown / round[2].shown);
            lockWaited.push_back(round[1].lockMs);
            lockShare.push_back(round[1].lockMs / round[1].shown);
        }
        const benchdb::Spread waited = benchdb::SpreadOf(lockWaited);
        const benchdb::Spread share = benchdb::SpreadOf(lockShare);
        std::printf("a start beside the saves to the file waited for the lock: median %.1f ms, max %.1f ms; of its "
                    "time median %.1f %%, max %.1f %%\n",
                    waited.median, waited.max, share.median * 100, share.max * 100);
        startsMet = refusedBeside == 0 && worst < 1.5;
        const benchdb::Spread gapFile = benchdb::SpreadOf(gapBeside);
        const benchdb::Spread gapCopy = benchdb::SpreadOf(gapElsewhere);
        std::printf("the saver's longest wait between two commits while a start ran: saves to the file median "
                    "%.1f ms, max %.1f ms (%zu starts); saves to a copy median %.1f ms, max %.1f ms (%zu starts)\n",
                    gapFile.median, gapFile.max, gapBeside.size(), gapCopy.median, gapCopy.max, gapElsewhere.size());
        const QByteArray load = QByteArray::number(loadLow, 'f', 1) + " to " + QByteArray::number(loadHigh, 'f', 1);
        benchdb::Result(("starts refused beside another workstation's non-stop saves to the file, of "
                         + QByteArray::number(pairs) + ", load " + load
                         + " (count; raw column: refused beside saves to a copy)")
                            .constData(),
                        reservations, refusedBeside, refusedCopy, "0");
        benchdb::Result(("start while another workstation saves non-stop to the file, load " + load
                         + " (raw column: the same start while the saves go to a copy)")
                            .constData(),
                        reservations, medianContended, medianElsewhere, "each < 1.5 x beside a copy", ratio);
        benchdb::Result(("start while another workstation saves non-stop to the file / the mean of the same start "
                         "twice beside saves to a copy, the largest of " + QByteArray::number(qsizetype(fileToCopy.size())) + ", load "
                         + load + " (raw column: the larger of two starts beside saves to a copy / the smaller, the "
                         "largest, the machine's own spread)")
                            .constData(),
                        reservations, worst, machine.max, "each < 1.5");
        benchdb::Result(("a start's waits for the lock beside saves to the file, median, load " + load).constData(),
                        reservations, waited.median, -1, "for the record");
        benchdb::Result("start while another workstation saves non-stop to the file (raw column: the same start "
                        "on the quiet file)",
                        reservations, medianContended, medianQuiet, "for comparison",
                        benchdb::SpreadOf(besideRatios).median);
        startsMet = startsMet && gapFile.max <= gapCopy.max + 100;
        benchdb::Result(("saver's longest commit wait while a start ran, median of " + QByteArray::number(pairs)
                         + " starts, load " + load + " (raw column: saves to a copy)")
                            .constData(),
                        reservations, gapFile.median, gapCopy.median, "for the record");
        benchdb::Result(("saver's longest commit wait while a start ran, maximum of " + QByteArray::number(pairs)
                         + " starts, load " + load + " (raw column: saves to a copy)")
                            .constData(),
                        reservations, gapFile.max, gapCopy.max, "for the record");
    }
    benchdb::Result("start to the main window (later start)", reservations, medianLater, -1, "< 1000 ms");
    benchdb::Result("program's peak memory with the day of 200 objects shown, MB", reservations, peak, -1,
                    "< 150 MB");
    benchdb::Result("shutdown, no compaction due (copy of the file included)", reservations, medianClose, -1,
                    "< 1500 ms");
    return medianFirst < 1000 && medianLater < 1000 && medianClose < 1500 && startsMet && waitsMet ? 0 : 2;
}
