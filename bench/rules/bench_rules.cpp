// IsPeriodFree for a weekly series of 52 periods on 5 objects, among
// 1,000,000 reservations, through the program and as raw SQLite on the same
// file probing each period by a query bounded on both sides.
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

// One period's probe bounded on both sides: the reservations on the objects
// that begin within the longest length before the period and before its end.
QByteArray BoundedPeriodSql(const QString &objects)
{
    return QStringLiteral("SELECT r.BeginDate FROM tbl_Reservations AS r "
                          "JOIN tbl_ResvObjects AS o ON o.ReservationFX = r.ReservationID "
                          "WHERE +o.VenueObjectFX IN (%1) AND r.Active<>0 AND r.BeginDate >= ?1 - ?3 "
                          "AND r.BeginDate < ?2 AND r.EndDate > ?1 LIMIT 1")
        .arg(objects)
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
    // Raw, one bounded probe per period, stopping at the first row.
    const auto rawPerPeriod = [&](const Series &s) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = BoundedPeriodSql(s.objects);
        Check(sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr), raw, "prepare");
        bool taken = false;
        for (int k = 0; k < Periods && !taken; ++k) {
            sqlite3_bind_double(st, 1, s.begin + 7.0 * k);
            sqlite3_bind_double(st, 2, s.end + 7.0 * k);
            sqlite3_bind_double(st, 3, longest);
            taken = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        return taken;
    };

    const std::vector<Series> warmup(freeCases.begin(), freeCases.begin() + 20);
    Measure(warmup, program);
    Measure(warmup, rawPerPeriod);
    for (const auto &[title, cases] : {std::pair{"all 52 periods free (06:00-07:00)", &freeCases},
                                       std::pair{"busy hour (12:00-13:00)", &busyCases}}) {
        std::printf("  %s:\n", title);
        const Figures viaProgram = Measure(*cases, program);
        const Figures viaRaw = Measure(*cases, rawPerPeriod);
        Print("program (IsPeriodFree)", viaProgram, cases->size());
        Print("raw SQLite, one bounded probe per period", viaRaw, cases->size());
        if (viaProgram.taken != viaRaw.taken)
            std::printf("    the answers differ!\n");
        std::printf("    target: under 5 ms through the program (median): %s\n",
                    viaProgram.ms.median < 5.0 ? "met" : "missed");
        const QByteArray measure = QByteArray("period test, 52 weeks on 5 objects, ") + title;
        benchdb::Result(measure.constData(), reservations, viaProgram.ms.median, viaRaw.ms.median, "< 5 ms");
    }

    sqlite3_close(raw);
    vlt::G().DbConnection->Close();
    vlt::G().DbConnection.reset();
    return 0;
}
