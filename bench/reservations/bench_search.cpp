// The reservation search over all reservations (the list's search box):
// a customer's name (about reservations / 20,000 rows) and the first three
// letters of one (26 customers' rows), each run a term not searched before. Through the program's search condition with its search
// index (the recordset the list opens, every row read), beside raw SQLite in
// its best form on the same file (the same index and LIKE check, one
// statement prepared once), in alternating pairs; the search without the
// index (every reservation read) for comparison; the index's first build (an
// older file's first start) and the process's anonymous memory while a
// result is held.
//
//   bench_search [reservations]     (default 1000000)

#include "bench/core/benchdb.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/searchindex.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double g_peakAnon = 0;

// The search as the list opens it, every row read.
long ProgramSearch(const QString &term, bool useIndex)
{
    auto rs = vlt::OpenRecordsetAndOr(QStringLiteral("SELECT * FROM qry_ReservationsAll WHERE ")
                                      + vlt::ReservationSearchCondition(term, useIndex)
                                      + QStringLiteral(" ORDER BY BeginDate"));
    long rows = 0;
    for (; rs && !rs->EOF_(); rs->MoveNext()) {
        rs->Field(0);
        ++rows;
    }
    g_peakAnon = std::max(g_peakAnon, benchdb::StatusMB("RssAnon"));
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reservations = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    auto t0 = Clock::now();
    benchdb::PopulateReservations(path, reservations, 200);
    std::printf("Reservation search: %d reservations of %d customers, built in %.1f s\n", reservations,
                benchdb::Customers,
                Ms(t0) / 1000.0);

    vlt::GlobalState &g = vlt::G();
    g.DbConnection = vlt::db::Connection::Open(path);
    t0 = Clock::now();
    vlt::EnsureSearchIndex();
    const double buildMs = Ms(t0);
    std::printf("  search index added to the file (first start of an older file): %.0f ms\n", buildMs);
    benchdb::Result("search index added at the first start", reservations, buildMs, -1, "once");

    sqlite3 *raw = nullptr;
    benchdb::Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw,
                   "open");
    benchdb::Exec(raw, "PRAGMA cache_size=-65536");
    benchdb::Exec(raw, "PRAGMA mmap_size=268435456");
    // The raw side's best form: the candidates from the same index, the
    // same LIKE on each (SQLite's own, the terms are plain ASCII), ordered.
    sqlite3_stmt *rawSt = nullptr;
    benchdb::Check(sqlite3_prepare_v2(raw,
                                      "SELECT r.* FROM tbl_ReservationsSearch(?1) AS s CROSS JOIN tbl_Reservations AS r "
                                      "ON r.ReservationID = s.rowid "
                                      "WHERE (r.ListClient LIKE ?2 OR r.ListState LIKE ?2 OR r.Prefs LIKE ?2) "
                                      "ORDER BY r.BeginDate",
                                      -1, &rawSt, nullptr),
                   raw, "prepare");
    const auto rawSearch = [&](const QString &term) {
        const QByteArray match = ('"' + vlt::db::TextComparer::SearchFold(term) + '"').toUtf8();
        const QByteArray like = ('%' + term + '%').toUtf8();
        sqlite3_bind_text(rawSt, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(rawSt, 2, like.constData(), int(like.size()), SQLITE_TRANSIENT);
        long rows = 0;
        while (sqlite3_step(rawSt) == SQLITE_ROW) {
            sqlite3_column_int(rawSt, 0);
            ++rows;
        }
        sqlite3_reset(rawSt);
        return rows;
    };
    sqlite3_stmt *scanSt = nullptr;
    benchdb::Check(sqlite3_prepare_v2(raw,
                                      "SELECT * FROM tbl_Reservations WHERE ListClient LIKE ?1 OR ListState LIKE ?1 "
                                      "OR Prefs LIKE ?1 ORDER BY BeginDate",
                                      -1, &scanSt, nullptr),
                   raw, "prepare");
    const auto rawScan = [&](const QString &term) {
        const QByteArray like = ('%' + term + '%').toUtf8();
        sqlite3_bind_text(scanSt, 1, like.constData(), int(like.size()), SQLITE_TRANSIENT);
        long rows = 0;
        while (sqlite3_step(scanSt) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(scanSt);
        return rows;
    };

    // Terms never searched before in this run: customers in turn.
    std::mt19937 rng(11);
    std::vector<int> customers(benchdb::Customers);
    for (int i = 0; i < benchdb::Customers; ++i)
        customers[size_t(i)] = i;
    std::shuffle(customers.begin(), customers.end(), rng);
    std::size_t next = 0;
    const auto nextName = [&](int letters) {
        return QString::fromLatin1(benchdb::CustomerName(customers[next++ % customers.size()]).left(letters));
    };
    struct Kind
    {
        const char *name;
        int letters;
        const char *target;
    };
    const Kind kinds[] = {{"a customer's name", 4, "< 50 ms"},
                          {"three letters of a name (26 customers)", 3, "< 100 ms at 1,000 rows"}};
    const int runs = 15;
    bool same = true;
    for (const Kind &k : kinds) {
        std::vector<double> programMs, rawMs, ratios;
        long found = 0;
        for (int i = 0; i < runs + 2; ++i) {
            const QString term = nextName(k.letters);
            double p = 0, r = 0;
            long viaProgram = 0, viaRaw = 0;
            // Alternating which side goes first, so neither always meets
            // the pages the other just read.
            for (int side = 0; side < 2; ++side) {
                t0 = Clock::now();
                if ((side == 0) == (i % 2 == 0)) {
                    viaProgram = ProgramSearch(term, true);
                    p = Ms(t0);
                } else {
                    viaRaw = rawSearch(term);
                    r = Ms(t0);
                }
            }
            same = same && viaProgram == viaRaw;
            if (i < 2)
                continue;
            programMs.push_back(p);
            rawMs.push_back(r);
            ratios.push_back(p / r);
            found += viaProgram;
        }
        const auto pm = benchdb::SpreadOf(programMs);
        const auto rm = benchdb::SpreadOf(rawMs);
        const double ratio = benchdb::SpreadOf(ratios).median;
        std::printf("  %-44s median %8.2f ms  p95 %8.2f ms  (%ld rows a search)   raw median %8.2f ms   ratio of "
                    "pairs %.1f\n",
                    k.name, pm.median, pm.p95, found / runs, rm.median, ratio);
        const QByteArray measure = QByteArray("reservation search with the index, ") + k.name + ", about "
                                   + QByteArray::number(found / runs) + " rows";
        benchdb::Result(measure.constData(), reservations, pm.median, rm.median, k.target, ratio);
    }

    // The search as it was: every reservation read (few runs, it is slow).
    {
        std::vector<double> programMs, rawMs;
        long found = 0;
        for (int i = 0; i < 3; ++i) {
            const QString term = nextName(4);
            t0 = Clock::now();
            const long viaProgram = ProgramSearch(term, false);
            programMs.push_back(Ms(t0));
            t0 = Clock::now();
            const long viaRaw = rawScan(term);
            rawMs.push_back(Ms(t0));
            same = same && viaProgram == viaRaw;
            found += viaProgram;
        }
        const auto pm = benchdb::SpreadOf(programMs);
        const auto rm = benchdb::SpreadOf(rawMs);
        std::printf("  %-44s median %8.2f ms  (%ld rows a search)   raw LIKE over every row median %8.2f ms\n",
                    "without the index, a customer's name", pm.median, found / 3, rm.median);
        benchdb::Result("reservation search without the index (every row read), a customer's name", reservations,
                        pm.median, rm.median, "for comparison");
    }
    std::printf("  anonymous memory of the process while a result is held: at most %.0f MB (target < 100 MB)\n",
                g_peakAnon);
    std::printf("RESULT|anonymous memory while a search result is held, MB|%d|%.0f|-|-|< 100 MB\n", reservations,
                g_peakAnon);
    if (!same)
        std::printf("  the program and raw SQLite found different rows!\n");
    sqlite3_finalize(rawSt);
    sqlite3_finalize(scanSt);
    sqlite3_close(raw);
    g.DbConnection->Close();
    g.DbConnection.reset();
    return same ? 0 : 1;
}
