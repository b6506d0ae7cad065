// IsPeriodFree for a weekly series of 52 periods on 5 objects, among
// 1,000,000 reservations, through the program and as raw SQLite on the same
// file: once as one query per period, once as the single query the program
// sends.
//
//   bench_rules [reservations] [objects] [cache KiB]
//
// Defaults 1000000, 1000 and SQLite's own page cache (2 MiB); a cache size
// applies to both connections, to show what a larger page cache gives.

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

// The period condition for one period, with the dates as parameters.
QByteArray PeriodSql(const QString &objects, const char *b, const char *e, const char *lowE, const char *highB)
{
    return QStringLiteral("SELECT tbl_Reservations.BeginDate, tbl_Reservations.EndDate "
                          "FROM tbl_Reservations INNER JOIN tbl_ResvObjects "
                          "ON tbl_Reservations.ReservationID = tbl_ResvObjects.ReservationFX "
                          "WHERE tbl_ResvObjects.VenueObjectFX IN (%1)  AND Not Active=0 AND "
                          "( (BeginDate >= %2 AND BeginDate <%3) OR  (BeginDate >= %2 AND EndDate   <%3) OR  "
                          "(%5>=BeginDate   AND %4<=EndDate )  OR  (EndDate   > %2 AND EndDate   <%3) ) ")
        .arg(objects, QLatin1String(b), QLatin1String(e), QLatin1String(lowE), QLatin1String(highB))
        .toUtf8();
}

struct Figures
{
    benchdb::Spread ms;
    int taken = 0;
};

template <class F>
Figures Measure(const std::vector<Series> &cases, F test)
{
    std::vector<double> ms;
    Figures f;
    for (const Series &s : cases) {
        const auto t0 = Clock::now();
        f.taken += test(s) ? 1 : 0;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    f.ms = benchdb::SpreadOf(std::move(ms));
    return f;
}

void Print(const char *name, const Figures &f, size_t count)
{
    std::printf("    %-40s median %7.2f ms   p95 %7.2f ms   max %7.2f ms   (%d of %zu taken)\n", name, f.ms.median,
                f.ms.p95, f.ms.max, f.taken, count);
}

void PrintTimes(const char *name, const Figures &f)
{
    std::printf("    %-40s median %7.2f ms   p95 %7.2f ms   max %7.2f ms   (rows read only)\n", name, f.ms.median,
                f.ms.p95, f.ms.max);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reservations = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    const int objects = argc > 2 ? std::max(5, std::atoi(argv[2])) : 1000;
    const int cacheKiB = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    const auto t0 = Clock::now();
    benchdb::PopulateReservations(path, reservations, objects);
    std::printf("IsPeriodFree, weekly series of %d periods on 5 objects: %d reservations, %d objects "
                "(about %d per object), page cache %s, built in %.1f s\n",
                Periods, reservations, objects, reservations * 11 / 10 / objects,
                cacheKiB > 0 ? qPrintable(QStringLiteral("%1 KiB").arg(cacheKiB)) : "2 MiB (SQLite's)",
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
    // Raw, one query per period, stopping at the first row.
    const auto rawPerPeriod = [&](const Series &s) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = PeriodSql(s.objects, "?1", "?2", "?2", "?1") + " LIMIT 1";
        Check(sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr), raw, "prepare");
        bool taken = false;
        for (int k = 0; k < Periods && !taken; ++k) {
            sqlite3_bind_double(st, 1, s.begin + 7.0 * k);
            sqlite3_bind_double(st, 2, s.end + 7.0 * k);
            taken = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        return taken;
    };
    // Raw, the single query over the whole series, rows only read.
    const auto rawSingle = [&](const Series &s) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = PeriodSql(s.objects, "?1", "?2", "?3", "?4");
        Check(sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr), raw, "prepare");
        const double last = 7.0 * (Periods - 1);
        sqlite3_bind_double(st, 1, s.begin);
        sqlite3_bind_double(st, 2, s.end + last);
        sqlite3_bind_double(st, 3, s.end);
        sqlite3_bind_double(st, 4, s.begin + last);
        long rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(st);
        return rows > 0;
    };

    const std::vector<Series> warmup(freeCases.begin(), freeCases.begin() + 20);
    Measure(warmup, program);
    Measure(warmup, rawSingle);
    for (const auto &[title, cases] : {std::pair{"all 52 periods free (06:00-07:00)", &freeCases},
                                       std::pair{"busy hour (12:00-13:00)", &busyCases}}) {
        std::printf("  %s:\n", title);
        const Figures viaProgram = Measure(*cases, program);
        Print("program (IsPeriodFree)", viaProgram, cases->size());
        // The old way is slow: its first 20 series are enough.
        const std::vector<Series> some(cases->begin(), cases->begin() + 20);
        Print("raw SQLite, one query per period", Measure(some, rawPerPeriod), some.size());
        PrintTimes("raw SQLite, the program's single query", Measure(*cases, rawSingle));
        std::printf("    target: under 20 ms through the program (p95): %s\n",
                    viaProgram.ms.p95 < 20.0 ? "met" : "missed");
    }

    sqlite3_close(raw);
    vlt::G().DbConnection->Close();
    vlt::G().DbConnection.reset();
    return 0;
}
