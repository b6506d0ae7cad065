// Four workstations competing for one slot: each in a process of its own
// saves through the program's own save (SaveReservation: the period test
// and the writes in one transaction, waiting and taking turns as the
// program's connection does, while it holds the program's shared lock file
// as a running program does), and in each round all four ask for the same
// object at the same hour of a day not asked before, at the same moment.
// Exactly one save of each round must be stored and the others told the
// slot is taken; none may be refused ("database is locked" after the
// click's allowance). The file is read after each run: one reservation of
// the object on each day asked, no more.
//
// Beside it the same rounds by raw SQLite stations: the plain C API with a
// busy time-out of the program's wait (5 s), BEGIN IMMEDIATE, the overlap
// test of the one period and object (the begins within the longest
// reservation's reach, from the length index), the reservation's and its
// object's INSERT, COMMIT; statements prepared once. Checked the same way.
//
// Figures per run: the round's time from the moment all four begin to the
// last answer (median and max), each save's time and its wait for the lock
// (the raw side's: its BEGIN IMMEDIATE), and the stations' peak memory
// (VmHWM when the run ends). Every run on a database of its own, made new;
// at rest and with busy processes beside it (twice the cores); the sides
// take turns going first.
//
//   bench_oneslot [runs] [rounds] [busy processes|both] [control station]
//
// Defaults 8 runs of 200 rounds, "both" (0 and twice the cores). A control
// station is this benchmark built from the code before a change: its
// stations then take their turn beside this build's, at the same load.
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
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kStation[] = "--station";
constexpr char kRaw[] = "sqlite";
constexpr int kStations = 4;
constexpr int kReservations = 10000;
constexpr int kObjects = 200;
constexpr int kRawWaitMs = 5000;

// What a station is asked: "<day> <moment>", the moment on the steady clock
// (ns; every process of the machine shares it). False at the input's end.
bool NextAsked(double &day, Clock::time_point &moment)
{
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    const QList<QByteArray> asked = QByteArray::fromStdString(line).split(' ');
    if (asked.size() != 2)
        return false;
    day = asked[0].toDouble();
    moment = Clock::time_point{std::chrono::nanoseconds(asked[1].toLongLong())};
    return true;
}

void Answer(char outcome, double ms, double waitedMs, const QString &why)
{
    std::printf("%c %.2f %.2f %s\n", outcome, ms, waitedMs, outcome == 'f' ? qPrintable(why.simplified()) : "");
    std::fflush(stdout);
}

// One workstation: "ready" once open, then for each line asked one save of
// object 1 on that day, 05:00 to 06:00 (before every stored reservation of
// the day), begun at that moment, in one click's allowance: "s", "n" (the
// slot taken) or "f" (refused or failed), its time in ms and its wait for
// the lock in ms, and for "f" why.
int Station(const QString &path, int number)
{
    const int lock = benchstation::Open(path, QStringLiteral("Platz %1").arg(number));
    vlt::GlobalState &g = vlt::G();
    std::printf("ready\n");
    std::fflush(stdout);
    double day = 0;
    Clock::time_point moment;
    while (NextAsked(day, moment)) {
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
        Answer(result.outcome == vlt::SaveOutcome::Saved     ? 's'
               : result.outcome == vlt::SaveOutcome::NotFree ? 'n'
                                                             : 'f',
               ms, waited, result.error);
    }
    g.DbConnection->Close();
    if (lock >= 0)
        ::close(lock);
    return 0;
}

sqlite3_stmt *Prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    benchdb::Check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    return st;
}

// Steps a statement to its end; its result code.
int Step(sqlite3_stmt *st)
{
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The same workstation by raw SQLite, answering as Station does; its wait
// is the time its BEGIN IMMEDIATE took.
int RawStation(const QString &path, int number)
{
    sqlite3 *db = nullptr;
    benchdb::Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db,
                   "open");
    sqlite3_busy_timeout(db, kRawWaitMs);
    sqlite3_stmt *begin = Prepare(db, "BEGIN IMMEDIATE");
    sqlite3_stmt *commit = Prepare(db, "COMMIT");
    sqlite3_stmt *rollback = Prepare(db, "ROLLBACK");
    // An active reservation of the object that overlaps ?1 to ?2.
    sqlite3_stmt *taken = Prepare(
        db, "SELECT 1 FROM tbl_Reservations AS r CROSS JOIN tbl_ResvObjects AS o ON o.ReservationFX = "
            "r.ReservationID WHERE r.BeginDate < ?2 AND r.BeginDate >= ?1 - (SELECT Max(EndDate-BeginDate) FROM "
            "tbl_Reservations) AND r.EndDate > ?1 AND NOT r.Active=0 AND o.VenueObjectFX = 1 LIMIT 1");
    sqlite3_stmt *reservation = Prepare(
        db, "INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, ListClient, LastName, "
            "Persons, ListPersons, ObjectsCount, ListReserved, State, ListState, Active, Created, MutDate, MutUser) "
            "VALUES ((SELECT Coalesce(Max(ReservationID), 0) + 1 FROM tbl_Reservations), 1, ?1, ?2, ?3, 'Berg', 2, "
            "2, 0, 'Tisch 1', 1, 'Reserviert', 1, ?4, ?4, ?5)");
    sqlite3_stmt *object = Prepare(db, "INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (1, "
                                       "(SELECT Max(ReservationID) FROM tbl_Reservations))");
    const QByteArray client = "Kunde Platz " + QByteArray::number(number);
    const QByteArray user = "Platz " + QByteArray::number(number);
    std::printf("ready\n");
    std::fflush(stdout);
    double day = 0;
    Clock::time_point moment;
    while (NextAsked(day, moment)) {
        const double from = benchdb::AtHour(day, 5);
        const double to = benchdb::AtHour(day, 6);
        std::this_thread::sleep_until(moment);
        const auto begun = Clock::now();
        char outcome = 'f';
        int rc = Step(begin);
        const double waited = benchdb::MsSince(begun);
        if (rc == SQLITE_OK) {
            sqlite3_bind_double(taken, 1, from);
            sqlite3_bind_double(taken, 2, to);
            rc = sqlite3_step(taken);
            sqlite3_reset(taken);
            if (rc == SQLITE_ROW) {
                outcome = 'n';
                rc = Step(rollback);
            } else if (rc == SQLITE_DONE) {
                sqlite3_bind_double(reservation, 1, from);
                sqlite3_bind_double(reservation, 2, to);
                sqlite3_bind_text(reservation, 3, client.constData(), int(client.size()), SQLITE_STATIC);
                sqlite3_bind_double(reservation, 4, std::floor(day));
                sqlite3_bind_text(reservation, 5, user.constData(), int(user.size()), SQLITE_STATIC);
                rc = Step(reservation);
                if (rc == SQLITE_OK)
                    rc = Step(object);
                if (rc == SQLITE_OK)
                    rc = Step(commit);
                outcome = rc == SQLITE_OK ? 's' : 'f';
            }
        }
        const QString why = rc == SQLITE_OK || rc == SQLITE_ROW ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
        if (outcome == 'f' && !sqlite3_get_autocommit(db))
            Step(rollback);
        Answer(outcome, benchdb::MsSince(begun), waited, why);
    }
    for (sqlite3_stmt *st : {begin, commit, rollback, taken, reservation, object})
        sqlite3_finalize(st);
    sqlite3_close(db);
    return 0;
}

// A side of the benchmark: this build's stations, raw SQLite's or a
// control build's.
struct Side
{
    const char *name;
    QString binary;
    bool raw;
};

struct RunFigures
{
    int rounds = 0;
    int oneWinner = 0;   // rounds with exactly one save stored, as the stations told
    int refused = 0;     // saves refused or failed
    int inFile = 0;      // the stations' reservations of the object in the file
    int daysInFile = 0;  // the days they are on
    std::vector<double> roundMs;
    std::vector<double> saveMs;
    std::vector<double> waitMs;
    std::vector<double> peakMB;   // each station's
    double load = 0;
    QStringList why;

    // Faults: a round without exactly one stored, a refused save, each
    // reservation of the file more or fewer than one on each day asked.
    int Failures() const
    {
        return rounds - oneWinner + refused + std::abs(inFile - rounds) + std::abs(daysInFile - rounds);
    }
};

// The stations' reservations of object 1 in the file, and their days.
std::pair<int, int> Stored(const QString &path)
{
    sqlite3 *db = nullptr;
    benchdb::Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
                   "open");
    sqlite3_stmt *st = Prepare(db, "SELECT Count(*), Count(DISTINCT r.BeginDate) FROM tbl_Reservations AS r JOIN "
                                   "tbl_ResvObjects AS o ON o.ReservationFX = r.ReservationID AND o.VenueObjectFX = 1 "
                                   "WHERE r.ListClient LIKE 'Kunde Platz %'");
    benchdb::Check(sqlite3_step(st), db, "count");
    const std::pair<int, int> stored{sqlite3_column_int(st, 0), sqlite3_column_int(st, 1)};
    sqlite3_finalize(st);
    sqlite3_close(db);
    return stored;
}

// One run: four stations of a side on a new database, rounds rounds.
RunFigures RunStations(const Side &side, int rounds, int first)
{
    RunFigures run;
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
        QStringList arguments = {QString::fromLatin1(kStation), path, QString::number(i + 1)};
        if (side.raw)
            arguments << QString::fromLatin1(kRaw);
        stations.back()->start(side.binary, arguments);
    }
    for (auto &s : stations)
        if (benchstation::ReadLine(*s, 120000) != "ready") {
            std::fprintf(stderr, "a station did not open the database\n");
            std::exit(1);
        }
    run.load = benchdb::LoadAverage();
    for (int r = 0; r < rounds; ++r) {
        // A day not asked before in this run, nor in the run before; all
        // four begin at one moment, a little ahead for the last to hear of
        // it. The round's time counts from that moment.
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
        run.roundMs.push_back(benchdb::MsSince(moment));
        run.oneWinner += stored == 1;
    }
    run.rounds = rounds;
    run.load = std::max(run.load, benchdb::LoadAverage());
    for (auto &s : stations) {
        run.peakMB.push_back(benchdb::PeakMemoryMB(pid_t(s->processId())));
        s->closeWriteChannel();
        if (!s->waitForFinished(30000))
            s->kill();
    }
    std::tie(run.inFile, run.daysInFile) = Stored(path);
    return run;
}

double Max(const std::vector<double> &values)
{
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

void Print(const char *side, int index, const RunFigures &run)
{
    const benchdb::Spread round = benchdb::SpreadOf(run.roundMs);
    const benchdb::Spread save = benchdb::SpreadOf(run.saveMs);
    const benchdb::Spread wait = benchdb::SpreadOf(run.waitMs);
    std::printf("  %-7s run %d [load %.1f]: one stored in %d of %d rounds, %d refused, %d in the file on %d days; "
                "round median %.1f ms, max %.1f (from the moment all begin to the last answer); save median %.1f ms, "
                "max %.1f; lock wait median %.1f ms, max %.1f; station peak memory %.1f MB\n",
                side, index + 1, run.load, run.oneWinner, run.rounds, run.refused, run.inFile, run.daysInFile,
                round.median, round.max, save.median, save.max, wait.median, wait.max, Max(run.peakMB));
    for (const QString &why : run.why.mid(0, 3))
        std::printf("      refused: %s\n", qPrintable(why));
    std::fflush(stdout);
}

// A side's runs at one load, all together.
struct Totals
{
    int rounds = 0;
    int failures = 0;   // faults, as RunFigures counts them
    int runsFailing = 0;
    double lowLoad = 0;
    double highLoad = 0;
    double roundMs = -1;   // the median of the runs' median rounds
    double longestRoundMs = -1;
    double waitMs = -1;    // the median of the runs' median waits
    double longestSaveMs = -1;
    double peakMB = -1;    // the highest station's
};

Totals Summary(const char *side, const std::vector<RunFigures> &runs, int busy)
{
    Totals t;
    if (runs.empty())
        return t;
    t.lowLoad = 1e9;
    std::vector<double> rounds, waits;
    for (const RunFigures &run : runs) {
        t.rounds += run.rounds;
        t.failures += run.Failures();
        t.runsFailing += run.Failures() > 0;
        t.lowLoad = std::min(t.lowLoad, run.load);
        t.highLoad = std::max(t.highLoad, run.load);
        rounds.push_back(benchdb::Median(run.roundMs));
        waits.push_back(benchdb::Median(run.waitMs));
        t.longestRoundMs = std::max(t.longestRoundMs, Max(run.roundMs));
        t.longestSaveMs = std::max(t.longestSaveMs, Max(run.saveMs));
        t.peakMB = std::max(t.peakMB, Max(run.peakMB));
    }
    t.roundMs = benchdb::Median(rounds);
    t.waitMs = benchdb::Median(waits);
    std::printf("%s, %zu runs of %d rounds, %d busy processes [load %.1f-%.1f]: %d faults in %d rounds (in %d "
                "runs); medians of the runs: round %.1f ms, lock wait %.1f ms; longest round %.1f ms, longest save "
                "%.1f ms; station peak memory %.1f MB\n",
                side, runs.size(), runs.front().rounds, busy, t.lowLoad, t.highLoad, t.failures, t.rounds,
                t.runsFailing, t.roundMs, t.waitMs, t.longestRoundMs, t.longestSaveMs, t.peakMB);
    std::fflush(stdout);
    return t;
}

// The results table's rows of a side beside raw SQLite's at one load.
void Results(const char *side, const Totals &t, const Totals &raw, int busy, int runs)
{
    if (t.rounds == 0)
        return;
    const QString who = QStringLiteral("%1, %2 (%3 runs of %4 rounds)")
                            .arg(QString::fromLatin1(side),
                                 busy ? QStringLiteral("%1 busy processes").arg(busy) : QStringLiteral("at rest"))
                            .arg(runs)
                            .arg(t.rounds / std::max(1, runs));
    const double load = std::max(t.highLoad, raw.highLoad);
    const auto row = [&](const QString &measure, double value, double rawValue, const char *target) {
        const QByteArray named = benchdb::AtLoad((measure + QStringLiteral(", ") + who).toUtf8().constData(), load);
        benchdb::Result(named.constData(), kReservations, value, rawValue, target);
    };
    row(QStringLiteral("four saves of one slot at once: faults (rounds without exactly one stored, refused saves, "
                       "reservations in the file more or fewer than one on each day; raw column: raw SQLite "
                       "stations)"),
        t.failures, raw.failures, "0");
    row(QStringLiteral("four saves of one slot at once: the round's median ms, from the moment all begin to the last "
                       "answer (raw column: raw SQLite stations)"),
        t.roundMs, raw.roundMs, "-");
    row(QStringLiteral("four saves of one slot at once: a station's peak memory, MB (raw column: raw SQLite "
                       "stations)"),
        t.peakMB, raw.peakMB, "-");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], kStation) == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        if (argc == 5 && qstrcmp(argv[4], kRaw) == 0)
            return RawStation(path, std::atoi(argv[3]));
        return Station(path, std::atoi(argv[3]));
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    std::vector<int> loads;
    if (argc > 3 && qstrcmp(argv[3], "both") != 0)
        loads.push_back(std::max(0, std::atoi(argv[3])));
    else
        loads = {0, 2 * QThread::idealThreadCount()};
    const QString control = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    if (!control.isEmpty() && !QFile::exists(control)) {
        std::fprintf(stderr, "no control station at %s\n", qPrintable(control));
        return 1;
    }
    std::vector<Side> sides = {{"program", QCoreApplication::applicationFilePath(), false},
                               {"sqlite", QCoreApplication::applicationFilePath(), true}};
    if (!control.isEmpty())
        sides.push_back({"control", control, false});
    const int n = int(sides.size());
    std::printf("Four stations saving one slot: %d runs of %d rounds, %d reservations, sides %s\n", runs, rounds,
                kReservations, control.isEmpty() ? "program and sqlite" : "program, sqlite and control");
    std::fflush(stdout);
    int failed = 0;
    for (std::size_t l = 0; l < loads.size(); ++l) {
        std::printf("%d busy processes:\n", loads[l]);
        std::fflush(stdout);
        const benchdb::ProcessorLoad load(loads[l]);
        std::vector<std::vector<RunFigures>> figures(sides.size());
        for (int i = 0; i < runs; ++i) {
            // Each side goes first in turn; every run on days of its own.
            for (int k = 0; k < n; ++k) {
                const int s = (i + k) % n;
                const int first = ((int(l) * runs + i) * n + k) * rounds;
                figures[s].push_back(RunStations(sides[s], rounds, first));
                Print(sides[s].name, i, figures[s].back());
            }
        }
        std::vector<Totals> totals;
        for (std::size_t s = 0; s < sides.size(); ++s)
            totals.push_back(Summary(sides[s].name, figures[s], loads[l]));
        Results("program", totals[0], totals[1], loads[l], runs);
        if (!control.isEmpty())
            Results("control (the code before)", totals[2], totals[1], loads[l], runs);
        // The raw side must pass too, or the benchmark itself is wrong.
        failed += totals[0].failures + totals[1].failures;
    }
    return failed == 0 ? 0 : 1;
}
