// IsPeriodFree for a weekly series of 52 periods on 5 objects, among
// 1,000,000 reservations, through the program and as raw SQLite in its best
// form on the same file: one statement prepared once for every series, all
// periods bound as values, each bounded on both sides, the first collision
// first. Every series is new (another start and other objects); program and
// raw alternate series by series, which goes first alternating too, and the
// ratio is the median of the pairs' ratios.
//
//   bench_rules [reservations] [objects] [cache KiB]
//
// Defaults 1000000, 200 and the program's page cache; a cache size applies
// to both connections, to show what another page cache gives.

#include "bench/core/benchdb.h"
#include "core/lib/globals.h"
#include "core/lib/rules.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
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

constexpr int Periods = 52;

struct Series
{
    QString objects;   // five keys
    double begin;
    double end;
};

// The raw side's one statement: the periods as a VALUES list of bound
// begins and ends, the objects bound, the reservations that begin within the
// longest length before a period and before its end, the first collision by
// period.
QByteArray SeriesSql()
{
    QByteArray values;
    for (int k = 0; k < Periods; ++k)
        values += (k ? ",(" : "(") + QByteArray::number(k) + ", ?" + QByteArray::number(2 * k + 7) + ", ?"
                  + QByteArray::number(2 * k + 8) + ")";
    return "WITH p(k, b, e) AS (VALUES " + values
           + ") SELECT p.k, r.BeginDate FROM p JOIN tbl_Reservations AS r "
             "ON r.BeginDate >= p.b - ?6 AND r.BeginDate < p.e AND r.EndDate > p.b "
             "JOIN tbl_ResvObjects AS o ON o.ReservationFX = r.ReservationID "
             "WHERE +o.VenueObjectFX IN (?1, ?2, ?3, ?4, ?5) AND r.Active<>0 ORDER BY p.k LIMIT 1";
}

void Print(const char *name, const benchdb::Spread &ms, int taken, size_t count)
{
    std::printf("    %-40s median %7.2f ms   p95 %7.2f ms   max %7.2f ms   (%d of %zu taken)\n", name, ms.median,
                ms.p95, ms.max, taken, count);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reservations = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    const int objects = argc > 2 ? std::max(5, std::atoi(argv[2])) : 200;
    const int cacheKiB = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    const auto t0 = Clock::now();
    benchdb::PopulateReservations(path, reservations, objects);
    std::printf("IsPeriodFree, weekly series of %d periods on 5 objects: %d reservations, %d objects "
                "(about %d per object), page cache %s, built in %.1f s\n",
                Periods, reservations, objects, reservations * 11 / 10 / objects,
                cacheKiB > 0 ? qPrintable(QStringLiteral("%1 KiB").arg(cacheKiB)) : "the program's",
                std::chrono::duration<double>(Clock::now() - t0).count());

    // Series on random days and objects: at 06:00 every period is free, so
    // all 52 are tested; at 12:00 most series collide early.
    std::mt19937 rng(7);
    const auto makeCases = [&](int hour) {
        std::vector<Series> cases;
        for (int i = 0; i < 200; ++i) {
            QStringList ids;
            for (int k = 0; k < 5; ++k)
                ids << QString::number(int(rng() % objects) + 1);
            const double day = FirstDay + double(rng() % (Days - 7 * Periods));
            cases.push_back({ids.join(QLatin1Char(',')), AtHour(day, hour), AtHour(day, hour + 1)});
        }
        return cases;
    };
    const std::vector<Series> warmup = makeCases(9);
    const std::vector<Series> freeCases = makeCases(6);
    const std::vector<Series> busyCases = makeCases(12);

    vlt::G().DbConnection = vlt::db::Connection::Open(path);
    if (cacheKiB > 0)
        vlt::G().DbConnection->Execute(QStringLiteral("PRAGMA cache_size=-%1").arg(cacheKiB));
    const auto program = [](const Series &s) {
        const vlt::PeriodCheck c = vlt::IsPeriodFree(0, s.objects, s.begin, s.end, 4, Periods - 1);
        if (c.state == vlt::PeriodState::Failed) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(c.error));
            std::exit(1);
        }
        return c.state == vlt::PeriodState::Taken;
    };

    sqlite3 *raw = nullptr;
    Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw, "open");
    if (cacheKiB > 0)
        Check(sqlite3_exec(raw, QByteArray("PRAGMA cache_size=-" + QByteArray::number(cacheKiB)).constData(), nullptr,
                           nullptr, nullptr),
              raw, "cache");
    double longest = 0;
    {
        sqlite3_stmt *st = nullptr;
        Check(sqlite3_prepare_v2(raw, "SELECT max(EndDate-BeginDate) FROM tbl_Reservations", -1, &st, nullptr),
              raw, "prepare");
        sqlite3_step(st);
        longest = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_stmt *seriesSt = nullptr;
    const QByteArray seriesSql = SeriesSql();
    Check(sqlite3_prepare_v2(raw, seriesSql.constData(), -1, &seriesSt, nullptr), raw, "prepare");
    const auto rawSeries = [&](const Series &s) {
        const QStringList ids = s.objects.split(QLatin1Char(','));
        for (int k = 0; k < 5; ++k)
            sqlite3_bind_int(seriesSt, k + 1, ids[k].toInt());
        sqlite3_bind_double(seriesSt, 6, longest);
        for (int k = 0; k < Periods; ++k) {
            sqlite3_bind_double(seriesSt, 2 * k + 7, s.begin + 7.0 * k);
            sqlite3_bind_double(seriesSt, 2 * k + 8, s.end + 7.0 * k);
        }
        const bool taken = sqlite3_step(seriesSt) == SQLITE_ROW;
        sqlite3_reset(seriesSt);
        return taken;
    };

    for (const Series &s : warmup) {
        program(s);
        rawSeries(s);
    }
    for (const auto &[title, cases] : {std::pair{"all 52 periods free (06:00-07:00)", &freeCases},
                                       std::pair{"busy hour (12:00-13:00)", &busyCases}}) {
        std::printf("  %s:\n", title);
        std::vector<double> programMs, rawMs, ratios;
        int programTaken = 0, rawTaken = 0;
        bool same = true;
        for (std::size_t i = 0; i < cases->size(); ++i) {
            const Series &s = (*cases)[i];
            double p = 0, r = 0;
            bool viaProgram = false, viaRaw = false;
            for (int side = 0; side < 2; ++side) {
                const auto start = Clock::now();
                if ((side == 0) == (i % 2 == 0)) {
                    viaProgram = program(s);
                    p = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                } else {
                    viaRaw = rawSeries(s);
                    r = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                }
            }
            same = same && viaProgram == viaRaw;
            programTaken += viaProgram ? 1 : 0;
            rawTaken += viaRaw ? 1 : 0;
            programMs.push_back(p);
            rawMs.push_back(r);
            ratios.push_back(p / r);
        }
        const benchdb::Spread pm = benchdb::SpreadOf(programMs);
        const benchdb::Spread rm = benchdb::SpreadOf(rawMs);
        const double ratio = benchdb::SpreadOf(ratios).median;
        Print("program (IsPeriodFree)", pm, programTaken, cases->size());
        Print("raw SQLite, one statement for the series", rm, rawTaken, cases->size());
        std::printf("    ratio, median of the pairs: %.2f\n", ratio);
        if (!same)
            std::printf("    the answers differ!\n");
        std::printf("    target: at most 2x raw (median of the pairs): %s\n", ratio <= 2.0 ? "met" : "missed");
        const QByteArray measure = QByteArray("period test, new 52-week series on 5 objects, ") + title;
        benchdb::Result(measure.constData(), reservations, pm.median, rm.median, "at most 2x raw", ratio);
    }

    sqlite3_finalize(seriesSt);
    sqlite3_close(raw);
    vlt::G().DbConnection->Close();
    vlt::G().DbConnection.reset();
    return 0;
}
