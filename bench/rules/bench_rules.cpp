// IsPeriodFree for a new weekly series of 53 periods (52 weeks after the
// first) on 1 and on 5 objects, in a free and in a booked hour, through the
// program and as raw SQLite on the same file in both of its best forms, each
// prepared once with every value bound and its answer read:
//   - one statement for the whole series, every period bounded on both
//     sides, LIMIT 1 and no ORDER BY (it stops at the first hit it meets);
//   - one probe per period in order, LIMIT 1, stopping at the first period
//     that has a hit, all in one read transaction (one lock for the series).
// Every series is new (another start, other objects). The three sides run
// series by series in turn, which goes first rotating; the ratio is the
// median over the series of the program's time to the faster raw form's.
// Taken or free is checked against both raw forms, the first colliding period
// against the probe per period.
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
#include <vector>

namespace {

using benchdb::AtHour;
using benchdb::Check;
using benchdb::Days;
using benchdb::FirstDay;
using Clock = std::chrono::steady_clock;

constexpr int Periods = 53;

struct Series
{
    std::vector<int> objects;
    QString objectList;   // "4,9,12"
    double begin;
    double end;
};

// What a side answered: -1 free, else the first colliding period it names
// (the one-statement form names the period of the first hit it meets).
using Answer = int;

// The reservations that begin within the longest length before a period and
// before its end and end after its begin, on the objects, active.
QByteArray Overlap(const char *b, const char *e, int objects, int firstObjectMark)
{
    QByteArray marks;
    for (int k = 0; k < objects; ++k)
        marks += (k ? ", ?" : "?") + QByteArray::number(firstObjectMark + k);
    return QByteArray("r.BeginDate >= ") + b + " - ?1 AND r.BeginDate < " + e + " AND r.EndDate > " + b
           + " AND +o.VenueObjectFX IN (" + marks + ") AND r.Active<>0";
}

QByteArray OneStatementSql(int objects)
{
    QByteArray values;
    const int first = 2 + objects;
    for (int k = 0; k < Periods; ++k)
        values += (k ? ",(" : "(") + QByteArray::number(k) + ", ?" + QByteArray::number(first + 2 * k) + ", ?"
                  + QByteArray::number(first + 2 * k + 1) + ")";
    return "WITH p(k, b, e) AS (VALUES " + values
           + ") SELECT p.k FROM p JOIN tbl_Reservations AS r JOIN tbl_ResvObjects AS o "
             "ON o.ReservationFX = r.ReservationID WHERE "
           + Overlap("p.b", "p.e", objects, 2) + " LIMIT 1";
}

QByteArray ProbeSql(int objects)
{
    const int period = 2 + objects;
    return "SELECT r.BeginDate FROM tbl_Reservations AS r JOIN tbl_ResvObjects AS o "
           "ON o.ReservationFX = r.ReservationID WHERE "
           + Overlap(QByteArray("?" + QByteArray::number(period)).constData(),
                     QByteArray("?" + QByteArray::number(period + 1)).constData(), objects, 2)
           + " LIMIT 1";
}

void Print(const char *name, const benchdb::Spread &ms, int taken, size_t count)
{
    std::printf("      %-44s median %7.3f ms   p95 %7.3f ms   max %7.3f ms   (%d of %zu taken)\n", name, ms.median,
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
    std::printf("IsPeriodFree, new weekly series of %d periods: %d reservations, %d objects (about %d per object), "
                "page cache %s, built in %.1f s\n",
                Periods, reservations, objects, reservations * 11 / 10 / objects,
                cacheKiB > 0 ? qPrintable(QStringLiteral("%1 KiB").arg(cacheKiB)) : "the program's",
                benchdb::MsSince(t0) / 1000.0);

    vlt::G().DbConnection = vlt::db::Connection::Open(path);
    if (cacheKiB > 0)
        vlt::G().DbConnection->Execute(QStringLiteral("PRAGMA cache_size=-%1").arg(cacheKiB));
    // The raw side reads the file as the program does: the same page cache
    // and memory map.
    sqlite3 *raw = nullptr;
    Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw, "open");
    benchdb::Exec(raw, QByteArray("PRAGMA cache_size=-" + QByteArray::number(cacheKiB > 0 ? cacheKiB : 65536))
                           .constData());
    benchdb::Exec(raw, "PRAGMA mmap_size=268435456");
    // Both have read the reservations and their objects once, as a program
    // that has been running a while has: each new series still meets pages
    // of its own days, not the cost of a first look at the file.
    for (const char *pass : {"SELECT count(*) FROM tbl_Reservations WHERE BeginDate >= 0",
                             "SELECT sum(EndDate), sum(Active) FROM tbl_Reservations",
                             "SELECT count(*) FROM tbl_ResvObjects WHERE ReservationFX >= 0"}) {
        benchdb::Exec(raw, pass);
        vlt::G().DbConnection->OpenRecordset(QString::fromLatin1(pass));
    }
    sqlite3_stmt *longestSt = nullptr;
    Check(sqlite3_prepare_v2(raw, "SELECT max(EndDate-BeginDate) FROM tbl_Reservations", -1, &longestSt, nullptr), raw,
          "prepare");
    sqlite3_stmt *beginSt = nullptr;
    sqlite3_stmt *commitSt = nullptr;
    Check(sqlite3_prepare_v2(raw, "BEGIN", -1, &beginSt, nullptr), raw, "prepare");
    Check(sqlite3_prepare_v2(raw, "COMMIT", -1, &commitSt, nullptr), raw, "prepare");

    std::mt19937 rng(7);
    bool allSame = true;
    bool allMet = true;
    for (const int count : {1, 5}) {
        sqlite3_stmt *oneSt = nullptr;
        sqlite3_stmt *probeSt = nullptr;
        Check(sqlite3_prepare_v2(raw, OneStatementSql(count).constData(), -1, &oneSt, nullptr), raw, "prepare");
        Check(sqlite3_prepare_v2(raw, ProbeSql(count).constData(), -1, &probeSt, nullptr), raw, "prepare");
        // The longest length is looked up by each raw run, as the program does.
        const auto longest = [&] {
            sqlite3_step(longestSt);
            const double value = sqlite3_column_double(longestSt, 0);
            sqlite3_reset(longestSt);
            return value;
        };
        const auto bindObjects = [&](sqlite3_stmt *st, const Series &s) {
            for (int k = 0; k < count; ++k)
                sqlite3_bind_int(st, 2 + k, s.objects[size_t(k)]);
        };
        const auto oneStatement = [&](const Series &s) -> Answer {
            sqlite3_bind_double(oneSt, 1, longest());
            bindObjects(oneSt, s);
            for (int k = 0; k < Periods; ++k) {
                sqlite3_bind_double(oneSt, 2 + count + 2 * k, s.begin + 7.0 * k);
                sqlite3_bind_double(oneSt, 3 + count + 2 * k, s.end + 7.0 * k);
            }
            const Answer a = sqlite3_step(oneSt) == SQLITE_ROW ? sqlite3_column_int(oneSt, 0) : -1;
            sqlite3_reset(oneSt);
            return a;
        };
        const auto probes = [&](const Series &s) -> Answer {
            sqlite3_step(beginSt);
            sqlite3_reset(beginSt);
            sqlite3_bind_double(probeSt, 1, longest());
            bindObjects(probeSt, s);
            Answer answer = -1;
            for (int k = 0; k < Periods && answer < 0; ++k) {
                sqlite3_bind_double(probeSt, 2 + count, s.begin + 7.0 * k);
                sqlite3_bind_double(probeSt, 3 + count, s.end + 7.0 * k);
                if (sqlite3_step(probeSt) == SQLITE_ROW && sqlite3_column_double(probeSt, 0) > 0)
                    answer = k;
                sqlite3_reset(probeSt);
            }
            sqlite3_step(commitSt);
            sqlite3_reset(commitSt);
            return answer;
        };
        const auto program = [](const Series &s) -> Answer {
            const vlt::PeriodCheck c = vlt::IsPeriodFree(0, s.objectList, s.begin, s.end, 4, Periods - 1);
            if (c.state == vlt::PeriodState::Failed) {
                std::fprintf(stderr, "failed: %s\n", qPrintable(c.error));
                std::exit(1);
            }
            return c.state == vlt::PeriodState::Taken ? c.collidingPeriod : -1;
        };

        // Series on random days and distinct objects: at 06:00 every period
        // is free, so all 53 are tested; at 12:00 most collide early.
        const auto makeCases = [&](int hour, int n) {
            std::vector<Series> cases;
            for (int i = 0; i < n; ++i) {
                Series s;
                while (int(s.objects.size()) < count) {
                    const int object = int(rng() % objects) + 1;
                    if (std::find(s.objects.begin(), s.objects.end(), object) == s.objects.end())
                        s.objects.push_back(object);
                }
                QStringList ids;
                for (int object : s.objects)
                    ids << QString::number(object);
                s.objectList = ids.join(QLatin1Char(','));
                const double day = FirstDay + double(rng() % (Days - 7 * Periods));
                s.begin = AtHour(day, hour);
                s.end = AtHour(day, hour + 1);
                cases.push_back(s);
            }
            return cases;
        };
        for (const Series &s : makeCases(9, 300)) {
            program(s);
            oneStatement(s);
            probes(s);
        }
        for (const auto &[title, hour] : {std::pair{"all 53 periods free (06:00-07:00)", 6},
                                          std::pair{"booked hour (12:00-13:00)", 12}}) {
            const std::vector<Series> cases = makeCases(hour, 200);
            std::printf("  %d object%s, %s:\n", count, count == 1 ? "" : "s", title);
            std::vector<double> programMs, oneMs, probeMs, ratios;
            int programTaken = 0, oneTaken = 0, probeTaken = 0, firstPeriodSum = 0;
            bool same = true;
            for (std::size_t i = 0; i < cases.size(); ++i) {
                const Series &s = cases[i];
                Answer viaProgram = -1, viaOne = -1, viaProbes = -1;
                double p = 0, a = 0, b = 0;
                for (int turn = 0; turn < 3; ++turn) {
                    const auto start = Clock::now();
                    switch ((turn + int(i)) % 3) {
                    case 0:
                        viaProgram = program(s);
                        p = benchdb::MsSince(start);
                        break;
                    case 1:
                        viaOne = oneStatement(s);
                        a = benchdb::MsSince(start);
                        break;
                    default:
                        viaProbes = probes(s);
                        b = benchdb::MsSince(start);
                        break;
                    }
                }
                same = same && (viaProgram >= 0) == (viaOne >= 0) && viaProgram == viaProbes;
                programTaken += viaProgram >= 0 ? 1 : 0;
                oneTaken += viaOne >= 0 ? 1 : 0;
                probeTaken += viaProbes >= 0 ? 1 : 0;
                firstPeriodSum += std::max(viaProgram, 0);
                programMs.push_back(p);
                oneMs.push_back(a);
                probeMs.push_back(b);
                ratios.push_back(p / std::min(a, b));
            }
            const benchdb::Spread pm = benchdb::SpreadOf(programMs);
            const benchdb::Spread am = benchdb::SpreadOf(oneMs);
            const benchdb::Spread bm = benchdb::SpreadOf(probeMs);
            const double ratio = benchdb::SpreadOf(ratios).median;
            const double faster = std::min(am.median, bm.median);
            Print("program (IsPeriodFree)", pm, programTaken, cases.size());
            Print("raw SQLite, one statement, LIMIT 1", am, oneTaken, cases.size());
            Print("raw SQLite, one probe per period", bm, probeTaken, cases.size());
            std::printf("      first colliding period, mean over the taken series: %.1f\n",
                        programTaken ? double(firstPeriodSum) / programTaken : 0.0);
            std::printf("      ratio to the faster raw form, median of the series: %.2f\n", ratio);
            if (!same)
                std::printf("      the answers differ!\n");
            const bool met = ratio <= 2.0 || (faster < 0.1 && pm.median - faster <= 0.1);
            std::printf("      target: at most 2x the faster raw form, or within 0.1 ms of it under 0.1 ms: %s\n",
                        met ? "met" : "missed");
            allSame = allSame && same;
            allMet = allMet && met;
            const QByteArray measure = QByteArray("period test, new 53-week series on ") + QByteArray::number(count)
                                       + (count == 1 ? " object, " : " objects, ") + title;
            const char *target = "at most 2x the faster raw form (or +0.1 ms under 0.1 ms)";
            benchdb::Result((measure + ", against one statement").constData(), reservations, pm.median, am.median,
                            target, benchdb::MedianRatio(programMs, oneMs));
            benchdb::Result((measure + ", against a probe per period").constData(), reservations, pm.median,
                            bm.median, target, benchdb::MedianRatio(programMs, probeMs));
        }
        sqlite3_finalize(oneSt);
        sqlite3_finalize(probeSt);
    }

    // Resident memory counts the file's pages that both connections map; the
    // anonymous memory is the process's own (with both page caches).
    const double anon = benchdb::StatusMB("RssAnon");
    std::printf("  memory of the process: %.0f MB anonymous after the runs (both page caches included), %.0f MB "
                "resident at its peak (the mapped pages of both connections included)\n",
                anon, benchdb::PeakMemoryMB());
    std::printf("RESULT|anonymous memory of the period test's process after the runs (both page caches), MB|%d|%.0f|"
                "-|-|for the record\n",
                reservations, anon);
    sqlite3_finalize(longestSt);
    sqlite3_finalize(beginSt);
    sqlite3_finalize(commitSt);
    sqlite3_close(raw);
    vlt::G().DbConnection->Close();
    vlt::G().DbConnection.reset();
    std::printf("  the program's answers %s those of the raw forms; the target %s\n",
                allSame ? "equal" : "DIFFER FROM", allMet ? "met everywhere" : "MISSED");
    return allSame && allMet ? 0 : 1;
}
