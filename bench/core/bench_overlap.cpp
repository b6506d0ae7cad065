// The availability view asks, per object, whether an active reservation
// overlaps the time window: one query on qry_Availability. This measures that
// probe through the program's database layer and as raw SQLite on the same
// file, among 1,000,000 reservations.
//
//   bench_overlap [reservations] [objects]     (defaults 1000000 and 1000)

#include "bench/core/benchdb.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace {

using benchdb::AtHour;
using benchdb::Check;
using benchdb::Days;
using benchdb::FirstDay;
using Clock = std::chrono::steady_clock;

struct Probe
{
    int object;
    double from;
    double to;
};

// The window condition of the availability view, as it writes it.
QString ProbeSql(const Probe &p, const QString &from, const QString &to)
{
    // The two-string arg() fills every %1 with from and every %2 with to in one pass, leaving %3
    // as the lowest marker for the object's arg(); reversing the order would put the object into
    // %1. from and to go in as ready SQL text, so the caller picks their form: CDate text,
    // placeholders or plain numbers.
    return QStringLiteral("SELECT * FROM qry_Availability  WHERE  ( (BeginDate >= %1 AND BeginDate <%2) OR  "
                          "(BeginDate >= %1 AND EndDate   <%2) OR  (%1>=BeginDate   AND %2<=EndDate )  OR  "
                          "(EndDate   > %1 AND EndDate   <%2) )  AND Active<>0 AND VenueObjectFX=%3")
        .arg(from, to)
        .arg(p.object);
}

// rows is the sum of the row counts over all probes of one series, so the three ways of running
// the same probes can be compared by it.
struct Figures
{
    benchdb::Spread us;
    long rows = 0;
};

// Each probe is timed on its own, and the spread is taken over those single times. probe must
// return the number of rows it found, as a long.
template <class F>
Figures Measure(const std::vector<Probe> &probes, F probe)
{
    std::vector<double> us;
    us.reserve(probes.size());
    Figures f;
    for (const Probe &p : probes) {
        const auto t0 = Clock::now();
        f.rows += probe(p);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    f.us = benchdb::SpreadOf(std::move(us));
    return f;
}

void Print(const char *name, const Figures &f)
{
    std::printf("  %-34s median %8.1f us   mean %8.1f us   p95 %8.1f us   (%ld rows found)\n", name, f.us.median,
                f.us.mean, f.us.p95, f.rows);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A count given on the command line is raised to at least 1000 reservations and 1 object; a
    // non-number reads as 0 and gets the floor. At least one object keeps rng() % objects from
    // dividing by zero.
    const int reservations = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    const int objects = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    const auto t0 = Clock::now();
    benchdb::PopulateReservations(path, reservations, objects);
    // Every tenth reservation gets a second object, so objects carry reservations * 11 / 10 links
    // in all: 1,000,000 and 1000 give about 1100 each.
    std::printf("Overlap probe on qry_Availability: %d reservations, %d objects (about %d per object), built in %.1f s\n",
                reservations, objects, reservations * 11 / 10 / objects,
                std::chrono::duration<double>(Clock::now() - t0).count());

    // Windows of two hours on random days, for random objects.
    std::mt19937 rng(7);
    std::vector<Probe> probes;
    for (int i = 0; i < 2000; ++i) {
        // The fixed seed gives the same 2000 probes every run: a day in the populated range, a
        // start hour of 10 to 19, a window to two hours later, and an object from 1 to objects.
        const double day = FirstDay + double(rng() % Days);
        const int hour = 10 + int(rng() % 10);
        probes.push_back({int(rng() % objects) + 1, AtHour(day, hour), AtHour(day, hour + 2)});
    }
    // The warm-up probes are the first 200 of the timed ones, so their pages are cached when they
    // are timed again.
    const std::vector<Probe> warmup(probes.begin(), probes.begin() + 200);

    // Through the program: OpenRecordset with the view's text, dates as CDate.
    const auto opening = Clock::now();
    vlt::G().DbConnection = vlt::db::Connection::Open(path);
    std::printf("  opening the connection (file checked at open): %.0f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - opening).count());
    const auto program = [](const Probe &p) {
        // RecordCount is the row count the layer reports for the opened recordset.
        auto rs = vlt::OpenRecordset(ProbeSql(p, vlt::db::SqlDate(p.from), vlt::db::SqlDate(p.to)));
        return long(rs->RecordCount());
    };

    // Raw SQLite on the same file: the same statement with the dates as numbers.
    sqlite3 *raw = nullptr;
    Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw, "open");
    // Built from object 0, the text ends in "VenueObjectFX=0", which replace() turns into the
    // third placeholder. This ties it to the exact spacing ProbeSql writes.
    const QByteArray rawText = ProbeSql({0, 0, 0}, QStringLiteral("?1"), QStringLiteral("?2"))
                                   .replace(QStringLiteral("VenueObjectFX=0"), QStringLiteral("VenueObjectFX=?3"))
                                   .toUtf8();
    sqlite3_stmt *prepared = nullptr;
    Check(sqlite3_prepare_v2(raw, rawText.constData(), -1, &prepared, nullptr), raw, "prepare");
    // All three values are bound again for each probe, and reset() makes the statement ready to
    // step from the start for the next one.
    const auto rawPrepared = [&](const Probe &p) {
        sqlite3_bind_double(prepared, 1, p.from);
        sqlite3_bind_double(prepared, 2, p.to);
        sqlite3_bind_int(prepared, 3, p.object);
        long rows = 0;
        while (sqlite3_step(prepared) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(prepared);
        return rows;
    };
    const auto rawPrepareEach = [&](const Probe &p) {
        // Seventeen significant digits write each double so that it reads back exactly, so this
        // finds the same rows as the bound values. Here the prepare's result is not checked.
        const QByteArray text = ProbeSql(p, QString::number(p.from, 'g', 17), QString::number(p.to, 'g', 17)).toUtf8();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(raw, text.constData(), int(text.size()), &st, nullptr);
        long rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(st);
        return rows;
    };

    // Only the program and the once-prepared statement are warmed up; each timed series then runs
    // over all 2000 probes in turn, not alternating.
    Measure(warmup, program);
    Measure(warmup, rawPrepared);
    const Figures viaProgram = Measure(probes, program);
    const Figures viaRaw = Measure(probes, rawPrepared);
    const Figures viaRawText = Measure(probes, rawPrepareEach);
    Print("program (OpenRecordset)", viaProgram);
    Print("raw SQLite, prepared once", viaRaw);
    Print("raw SQLite, prepared per probe", viaRawText);
    std::printf("  target: median under 1 ms through the program: %s\n",
                viaProgram.us.median < 1000.0 ? "met" : "missed");

    // The same with the file mapped into memory on both connections: reads
    // without a system call each, as a larger page cache would give.
    std::printf("With PRAGMA mmap_size=1 GiB on both connections:\n");
    vlt::G().DbConnection->Execute(QStringLiteral("PRAGMA mmap_size=1073741824"));
    Check(sqlite3_exec(raw, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr), raw, "mmap");
    Measure(warmup, program);
    Measure(warmup, rawPrepared);
    const Figures mappedProgram = Measure(probes, program);
    const Figures mappedRaw = Measure(probes, rawPrepared);
    Print("program (OpenRecordset)", mappedProgram);
    Print("raw SQLite, prepared once", mappedRaw);

    // The prepared statement is finalized before its connection closes, and the global connection
    // is closed before it is released.
    sqlite3_finalize(prepared);
    sqlite3_close(raw);
    vlt::G().DbConnection->Close();
    vlt::G().DbConnection.reset();
    return 0;
}
