// Four workstations competing for one slot: each in a process of its own
// saves through the program's own save (SaveReservation: the period test
// and the writes in one transaction, waiting and taking turns as the
// program's connection does, while it holds the program's shared lock file
// as a running program does), and in each round all four ask for the same
// object at the same hour of a day not asked before, at the same moment.
// Exactly one save of each round must be stored and the others told the
// slot is taken; none may be refused ("database is locked" after the
// click's allowance). Every run on a database of its own, made new; with
// busy processes beside it (twice the cores for a busy machine).
//
//   bench_oneslot [runs] [rounds] [busy processes] [control station]
//
// Defaults 8 runs of 200 rounds and 16 busy processes. A control station is
// this benchmark built from the code before a change: its stations then
// take the runs in turn with this build's (program, control, program...),
// at the same load.
#include "bench/core/benchdb.h"
#include "bench/startup/saver.h"
#include "bench/startup/station.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "reservations/store/reservationsave.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kStation[] = "--station";
constexpr int kStations = 4;
constexpr int kReservations = 10000;
constexpr int kObjects = 200;

// One workstation: "ready" once open, then for each line "<day> <moment>"
// of its input one save of object 1 on that day, 05:00 to 06:00 (before
// every stored reservation of the day), begun at that moment of the steady
// clock (ns; every process of the machine shares it), in one click's
// allowance: "s", "n" (the slot taken) or "f" (refused or failed), its time
// in ms and its wait for the lock in ms, and for "f" why.
int Station(const QString &path, int number)
{
    const int lock = benchstation::Open(path, QStringLiteral("Platz %1").arg(number));
    vlt::GlobalState &g = vlt::G();
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        const QList<QByteArray> asked = QByteArray::fromStdString(line).split(' ');
        if (asked.size() != 2)
            break;
        const double day = asked[0].toDouble();
        const Clock::time_point moment{std::chrono::nanoseconds(asked[1].toLongLong())};
        vlt::ReservationInput save =
            benchstation::EarlySave(day, QStringLiteral("1"), QStringLiteral("Kunde Platz %1").arg(number));
        std::this_thread::sleep_until(moment);
        const auto before = vlt::db::ActionDeadline::ThreadTally();
        const auto begun = Clock::now();
        vlt::SaveResult result;
        {
            const vlt::db::ActionDeadline action;
            result = vlt::SaveReservation(save);
        }
        const double ms = benchdb::MsSince(begun);
        const double waited = (vlt::db::ActionDeadline::ThreadTally().waitedUs - before.waitedUs) / 1000.0;
        const char outcome = result.outcome == vlt::SaveOutcome::Saved     ? 's'
                             : result.outcome == vlt::SaveOutcome::NotFree ? 'n'
                                                                           : 'f';
        std::printf("%c %.2f %.2f %s\n", outcome, ms, waited,
                    outcome == 'f' ? qPrintable(result.error.simplified()) : "");
        std::fflush(stdout);
    }
    g.DbConnection->Close();
    if (lock >= 0)
        ::close(lock);
    return 0;
}

struct Run
{
    int rounds = 0;
    int oneWinner = 0;   // rounds with exactly one save stored
    int refused = 0;     // saves refused or failed
    double seconds = 0;
    std::vector<double> saveMs;
    std::vector<double> waitMs;
    double load = 0;
    QStringList why;
};

// One run: four stations of that binary on a new database, rounds rounds.
Run RunStations(const QString &station, int rounds, int first)
{
    Run run;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("oneslot.mdb"));
    benchdb::PopulateReservations(path, kReservations, kObjects);
    benchdb::AddVenue(path, kObjects);
    {
        sqlite3 *db = nullptr;
        benchdb::Check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        benchdb::Exec(db, "INSERT OR IGNORE INTO tbl_Clients (ClientID, SalutationFX, LastName, Phone) VALUES (1, 2, "
                          "'Berg', '030')");
        sqlite3_close(db);
    }
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int i = 0; i < kStations; ++i) {
        stations.push_back(std::make_unique<QProcess>());
        stations.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        stations.back()->start(station, {QString::fromLatin1(kStation), path, QString::number(i + 1)});
    }
    for (auto &s : stations)
        if (benchstation::ReadLine(*s, 120000) != "ready") {
            std::fprintf(stderr, "a station did not open the database\n");
            std::exit(1);
        }
    run.load = benchdb::LoadAverage();
    const auto begun = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        // A day not asked before in this run, nor in the run before; all
        // four ask at one moment, a little ahead for the last to hear of it.
        const auto moment = Clock::now() + std::chrono::milliseconds(20);
        const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
        const QByteArray asked =
            QByteArray::number(benchdb::FirstDay + first + r) + ' ' + QByteArray::number(ns) + '\n';
        for (auto &s : stations)
            s->write(asked);
        for (auto &s : stations)
            s->waitForBytesWritten(10000);
        int stored = 0;
        for (auto &s : stations) {
            const QList<QByteArray> said = benchstation::ReadLine(*s, 120000).split(' ');
            if (said.size() < 3) {
                std::fprintf(stderr, "a station ended\n");
                std::exit(1);
            }
            stored += said[0] == "s";
            if (said[0] == "f") {
                ++run.refused;
                QStringList why;
                for (qsizetype i = 3; i < said.size(); ++i)
                    why << QString::fromUtf8(said[i]);
                run.why << why.join(QLatin1Char(' '));
            }
            run.saveMs.push_back(said[1].toDouble());
            run.waitMs.push_back(said[2].toDouble());
        }
        run.oneWinner += stored == 1;
    }
    run.seconds = benchdb::MsSince(begun) / 1000.0;
    run.rounds = rounds;
    run.load = std::max(run.load, benchdb::LoadAverage());
    for (auto &s : stations) {
        s->closeWriteChannel();
        if (!s->waitForFinished(30000))
            s->kill();
    }
    return run;
}

void Print(const char *side, int index, const Run &run)
{
    const benchdb::Spread save = benchdb::SpreadOf(run.saveMs);
    const benchdb::Spread wait = benchdb::SpreadOf(run.waitMs);
    std::printf("  %-7s run %d [load %.1f]: one stored in %d of %d rounds, %d refused; %.1f commits a second "
                "(%.1f saves); save median %.1f ms, max %.1f; lock wait median %.1f ms, max %.1f\n",
                side, index + 1, run.load, run.oneWinner, run.rounds, run.refused, run.oneWinner / run.seconds,
                run.saveMs.size() / run.seconds, save.median, save.max, wait.median, wait.max);
    for (const QString &why : run.why.mid(0, 3))
        std::printf("      refused: %s\n", qPrintable(why));
    std::fflush(stdout);
}

void Summary(const char *side, const std::vector<Run> &runs, int busy)
{
    if (runs.empty())
        return;
    int rounds = 0;
    int one = 0;
    int refused = 0;
    int runsRefusing = 0;
    double lowLoad = 1e9;
    double highLoad = 0;
    std::vector<double> rates;
    std::vector<double> saveRates;
    std::vector<double> waits;
    double longest = 0;
    double longestWait = 0;
    for (const Run &run : runs) {
        rounds += run.rounds;
        one += run.oneWinner;
        refused += run.refused;
        runsRefusing += run.refused > 0;
        lowLoad = std::min(lowLoad, run.load);
        highLoad = std::max(highLoad, run.load);
        rates.push_back(run.oneWinner / run.seconds);
        saveRates.push_back(run.saveMs.size() / run.seconds);
        waits.push_back(benchdb::Median(run.waitMs));
        longest = std::max(longest, benchdb::SpreadOf(run.saveMs).max);
        longestWait = std::max(longestWait, benchdb::SpreadOf(run.waitMs).max);
    }
    std::printf("%s, %zu runs of %d rounds, %d busy processes [load %.1f-%.1f]: one stored in %d of %d rounds, "
                "%d refused (in %d runs); medians of the runs: %.1f commits a second (%.1f saves), lock wait "
                "%.1f ms; longest save %.1f ms, longest lock wait %.1f ms\n",
                side, runs.size(), runs.front().rounds, busy, lowLoad, highLoad, one, rounds, refused, runsRefusing,
                benchdb::Median(rates), benchdb::Median(saveRates), benchdb::Median(waits), longest, longestWait);
    const QByteArray measure = benchdb::AtLoad(
        QStringLiteral("%1: rounds of four saves of one slot through the program's save without exactly one "
                       "stored, or refused saves, of %2 rounds (%3 runs, %4 busy processes; %5 commits a second)")
            .arg(QString::fromLatin1(side))
            .arg(rounds)
            .arg(runs.size())
            .arg(busy)
            .arg(benchdb::Median(rates), 0, 'f', 1)
            .toUtf8()
            .constData(),
        highLoad);
    benchdb::Result(measure.constData(), kReservations, double(rounds - one + refused), -1, "0");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], kStation) == 0)
        return Station(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const int busy = argc > 3 ? std::max(0, std::atoi(argv[3])) : 16;
    const QString control = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    if (!control.isEmpty() && !QFile::exists(control)) {
        std::fprintf(stderr, "no control station at %s\n", qPrintable(control));
        return 1;
    }
    std::printf("Four stations saving one slot: %d runs of %d rounds, %d busy processes, %d reservations\n", runs,
                rounds, busy, kReservations);
    std::fflush(stdout);
    const benchdb::ProcessorLoad load(busy);
    std::vector<Run> program;
    std::vector<Run> before;
    for (int i = 0; i < runs; ++i) {
        program.push_back(RunStations(QCoreApplication::applicationFilePath(), rounds, 2 * i * rounds));
        Print("program", i, program.back());
        if (!control.isEmpty()) {
            before.push_back(RunStations(control, rounds, (2 * i + 1) * rounds));
            Print("control", i, before.back());
        }
    }
    Summary("program", program, busy);
    Summary("control", before, busy);
    int failed = 0;
    for (const Run &run : program)
        failed += run.rounds - run.oneWinner + run.refused;
    return failed == 0 ? 0 : 1;
}
