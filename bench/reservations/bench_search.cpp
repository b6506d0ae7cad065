// The reservation search over all reservations (the list's search box): a
// customer's name (about reservations / 20,000 rows) and the first three
// letters of one (26 customers' rows), each run a customer not searched
// before. Timed as the user waits for it on the reservation list page (the
// search, its rows read and the list painted) and as the recordset the list
// opens (every value read), beside raw SQLite on the same file in its best
// forms (the same index and LIKE, prepared once, every value read): the
// index as a table-valued function joined to the reservations, and the index
// as a list of keys; each checked to find the same reservations. Sides take
// turns going first. Then the search without the index (every reservation
// read) for comparison, the index's first build (an older file's first
// start), and the process's anonymous memory while a result is held and
// after the empty search took the page back to its window.
//
//   bench_search [reservations]     (default 1000000)
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "bench/core/benchdb.h"
#include "controls/list/kvlist.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/searchindex.h"
#include "core/lib/texts.h"
#include "platform/base/progpath.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"
#include "platform/forms/form.h"
#include "reservations/reservationlist.h"

#include <QApplication>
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
using Keys = std::vector<qint64>;

double g_peakAnon = 0;

// The keys of a recordset's rows, every value of each row read.
Keys ReadAll(vlt::db::Recordset &rs)
{
    Keys keys;
    for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext()) {
        for (int f = 0; f < rs.FieldCount(); ++f)
            rs.Field(f);
        keys.push_back(rs.Field(0).toInteger());
    }
    return keys;
}

// The search as the list opens it, every value read.
Keys ProgramSearch(const QString &term, bool useIndex)
{
    auto rs = vlt::OpenRecordsetAndOr(QStringLiteral("SELECT * FROM qry_ReservationsAll WHERE ")
                                      + vlt::ReservationSearchCondition(term, useIndex)
                                      + QStringLiteral(" ORDER BY BeginDate"));
    Keys keys = rs ? ReadAll(*rs) : Keys{-1};
    g_peakAnon = std::max(g_peakAnon, benchdb::StatusMB("RssAnon"));
    return keys;
}

// The search on the page, until the list is painted with its rows.
Keys PageSearch(vlt::frm_Reservations &page, const QString &term)
{
    page.SetFilter(term);
    page.kvl_Reservations->repaint();
    const auto rs = page.kvl_Reservations->RecordSet();
    return rs ? ReadAll(*rs) : Keys{-1};
}

// A raw statement run with the MATCH text and the LIKE pattern bound, every
// value of every row read.
Keys RawSearch(sqlite3_stmt *st, const QString &term)
{
    return benchdb::RawSearch(st, vlt::db::TextComparer::SearchFold(term), term);
}

Keys Sorted(Keys keys)
{
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reservations = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    auto t0 = Clock::now();
    benchdb::PopulateReservations(path, reservations, 200);
    std::printf("Reservation search: %d reservations of %d customers, built in %.1f s\n", reservations,
                benchdb::Customers, benchdb::MsSince(t0) / 1000.0);

    vlt::SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
    for (int n : {111, 112, 115, 116, 117, 118, 1104})
        vlt::SetText(n, QStringLiteral("T%1").arg(n));
    vlt::SetText(1250, QStringLiteral("@1 (@2 - @3 Uhr)"));
    vlt::GlobalState &g = vlt::G();
    g.DbConnection = vlt::db::Connection::Open(path);
    t0 = Clock::now();
    vlt::UpdateSearchIndex(*g.DbConnection);
    const double buildMs = benchdb::MsSince(t0);
    std::printf("  search index added to the file (first start of an older file): %.0f ms\n", buildMs);
    benchdb::Result("search index added at the first start", reservations, buildMs, -1, "once");

    sqlite3 *raw = nullptr;
    benchdb::Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw,
                   "open");
    benchdb::Exec(raw, "PRAGMA cache_size=-65536");
    benchdb::Exec(raw, "PRAGMA mmap_size=268435456");
    // The raw side's forms: the candidates from the same index, the same
    // LIKE on each (SQLite's own: the terms are plain ASCII), in the list's
    // order. The columns the list's query reads.
    const char *columns = "r.ReservationID, r.BeginDate, r.EndDate, r.ListDate, r.ListClient, r.LastName, r.Persons, "
                          "r.ListPersons, r.ListReserved, r.State, r.ListState, r.Prefs, r.Active";
    const QByteArray where = "(r.ListClient LIKE ?2 OR r.ListState LIKE ?2 OR r.Prefs LIKE ?2) ORDER BY r.BeginDate";
    const auto prepare = [raw](const QByteArray &sql) {
        sqlite3_stmt *st = nullptr;
        benchdb::Check(sqlite3_prepare_v2(raw, sql.constData(), -1, &st, nullptr), raw, "prepare");
        return st;
    };
    sqlite3_stmt *joinSt = prepare(QByteArray("SELECT ") + columns
                                   + " FROM tbl_ReservationsSearch(?1) AS s CROSS JOIN tbl_Reservations AS r "
                                     "ON r.ReservationID = s.rowid WHERE "
                                   + where);
    sqlite3_stmt *keysSt = prepare(QByteArray("SELECT ") + columns
                                   + " FROM tbl_Reservations AS r WHERE r.ReservationID IN (SELECT rowid FROM "
                                     "tbl_ReservationsSearch(?1)) AND "
                                   + where);
    sqlite3_stmt *scanSt = prepare("SELECT * FROM tbl_Reservations WHERE ListClient LIKE ?1 OR ListState LIKE ?1 "
                                   "OR Prefs LIKE ?1 ORDER BY BeginDate");
    const auto rawScan = [&](const QString &term) {
        const QByteArray like = ('%' + term + '%').toUtf8();
        sqlite3_bind_text(scanSt, 1, like.constData(), int(like.size()), SQLITE_TRANSIENT);
        Keys keys;
        while (sqlite3_step(scanSt) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(scanSt, 0));
        sqlite3_reset(scanSt);
        return keys;
    };

    // The page, listing a window of a working day, as before any search.
    g.CurrentVenueID = 0;
    g.CurrentVenueText = QStringLiteral("Alle Räume");
    g.SelectedDate = benchdb::FirstDay + benchdb::Days / 2;
    g.TimeGridHours = 0.5;
    g.DefaultDurationHours = 2.0;
    vlt::frm_Reservations &page = vlt::forms::Get<vlt::frm_Reservations>();
    page.resize(1000, 660);
    page.show();
    double from = 10.0, to = 12.0;
    page.ShowTimeBar(from, to);
    page.SetTimeFilter();
    page.kvl_Reservations->repaint();
    const Keys window = Sorted(ReadAll(*page.kvl_Reservations->RecordSet()));
    QCoreApplication::processEvents();
    const double anonBefore = benchdb::StatusMB("RssAnon");

    // Customers with reservations, in an order of their own: each run a
    // customer not searched before (the search without a result would ask
    // the user).
    std::vector<QString> names;
    {
        auto rs = vlt::OpenRecordset(QStringLiteral("SELECT DISTINCT ListClient FROM tbl_Reservations"));
        for (; !rs->EOF_(); rs->MoveNext())
            names.push_back(rs->Field(0).toText().mid(6));
    }
    std::mt19937 rng(11);
    std::shuffle(names.begin(), names.end(), rng);
    std::size_t next = 0;
    struct Kind
    {
        const char *name;
        int letters;
        const char *target;
    };
    const Kind kinds[] = {{"a customer's name", 4, "< 50 ms"},
                          {"three letters of a name (26 customers)", 3, "< 100 ms at 1,000 rows"}};
    const int runs = 20;
    bool same = true;
    for (const Kind &k : kinds) {
        std::vector<double> pageMs, setMs, joinMs, keysMs, rawMs;
        long found = 0;
        for (int i = 0; i < runs + 2; ++i) {
            const QString term = names[next++ % names.size()].left(k.letters);
            double times[4] = {};
            Keys viaPage, viaSet, viaJoin, viaKeys;
            // Which side meets the term's pages first takes turns.
            for (int turn = 0; turn < 4; ++turn) {
                const int side = (turn + i) % 4;
                t0 = Clock::now();
                switch (side) {
                case 0:
                    viaPage = PageSearch(page, term);
                    break;
                case 1:
                    viaSet = ProgramSearch(term, true);
                    break;
                case 2:
                    viaJoin = RawSearch(joinSt, term);
                    break;
                default:
                    viaKeys = RawSearch(keysSt, term);
                    break;
                }
                times[side] = benchdb::MsSince(t0);
            }
            same = same && viaSet == viaJoin && Sorted(viaSet) == Sorted(viaKeys) && viaPage == viaSet;
            if (i < 2)
                continue;
            pageMs.push_back(times[0]);
            setMs.push_back(times[1]);
            joinMs.push_back(times[2]);
            keysMs.push_back(times[3]);
            rawMs.push_back(std::min(times[2], times[3]));
            found += long(viaSet.size());
        }
        const auto pm = benchdb::SpreadOf(pageMs);
        const auto sm = benchdb::SpreadOf(setMs);
        const auto jm = benchdb::SpreadOf(joinMs);
        const auto km = benchdb::SpreadOf(keysMs);
        const auto rm = benchdb::SpreadOf(rawMs);
        std::printf("  %s, %ld rows a search:\n", k.name, found / runs);
        std::printf("    on the page (search, rows read, list painted)   median %8.2f ms  p95 %8.2f ms\n", pm.median,
                    pm.p95);
        std::printf("    the recordset the list opens                   median %8.2f ms  p95 %8.2f ms\n", sm.median,
                    sm.p95);
        std::printf("    raw SQLite, the index joined to the rows       median %8.2f ms  p95 %8.2f ms\n", jm.median,
                    jm.p95);
        std::printf("    raw SQLite, the index as a list of keys        median %8.2f ms  p95 %8.2f ms\n", km.median,
                    km.p95);
        std::printf("    ratio of pairs to the faster raw form: page %.1f, recordset %.1f\n",
                    benchdb::MedianRatio(pageMs, rawMs), benchdb::MedianRatio(setMs, rawMs));
        const QByteArray suffix = QByteArray(k.name) + ", about " + QByteArray::number(found / runs) + " rows";
        benchdb::Result(("reservation search on the list page, " + suffix).constData(), reservations, pm.median,
                        rm.median, k.target, benchdb::MedianRatio(pageMs, rawMs));
        benchdb::Result(("reservation search, the recordset the list opens, " + suffix).constData(), reservations,
                        sm.median, rm.median, k.target, benchdb::MedianRatio(setMs, rawMs));
    }

    // The empty search: the page lists its window again and lets go of the
    // search's rows.
    t0 = Clock::now();
    page.SetFilter(QString());
    page.kvl_Reservations->repaint();
    const double emptyMs = benchdb::MsSince(t0);
    const Keys afterEmpty = Sorted(ReadAll(*page.kvl_Reservations->RecordSet()));
    QCoreApplication::processEvents();
    const double anonAfter = benchdb::StatusMB("RssAnon");
    const bool windowBack = afterEmpty == window && !page.SearchShown();
    std::printf("  the empty search: %.2f ms, the window's %zu rows listed again: %s\n", emptyMs, afterEmpty.size(),
                windowBack ? "yes" : "NO");
    std::printf("  anonymous memory: %.1f MB before the first search, %.1f MB at most while a result is held, "
                "%.1f MB after the empty search (target: within 5 MB of before)\n",
                anonBefore, g_peakAnon, anonAfter);
    benchdb::Result("the empty search on the list page (back to the window)", reservations, emptyMs, -1,
                    "the window's rows");
    std::printf("RESULT|anonymous memory while a search result is held, MB|%d|%.0f|-|-|< 100 MB\n", reservations,
                g_peakAnon);
    std::printf("RESULT|anonymous memory after the empty search, beside before the first search, MB|%d|%.1f|%.1f|-|"
                "within 5 MB\n",
                reservations, anonAfter, anonBefore);

    // The search as it was: every reservation read (few runs, it is slow).
    {
        std::vector<double> programMs, scanMs;
        long found = 0;
        for (int i = 0; i < 3; ++i) {
            const QString term = names[next++ % names.size()].left(4);
            t0 = Clock::now();
            const Keys viaProgram = ProgramSearch(term, false);
            programMs.push_back(benchdb::MsSince(t0));
            t0 = Clock::now();
            const Keys viaScan = rawScan(term);
            scanMs.push_back(benchdb::MsSince(t0));
            same = same && viaProgram == viaScan;
            found += long(viaProgram.size());
        }
        const auto pm = benchdb::SpreadOf(programMs);
        const auto rm = benchdb::SpreadOf(scanMs);
        std::printf("  %-44s median %8.2f ms  (%ld rows a search)   raw LIKE over every row median %8.2f ms\n",
                    "without the index, a customer's name", pm.median, found / 3, rm.median);
        benchdb::Result("reservation search without the index (every row read), a customer's name", reservations,
                        pm.median, rm.median, "for comparison");
    }
    if (!same)
        std::printf("  the program and raw SQLite found different rows!\n");
    sqlite3_finalize(joinSt);
    sqlite3_finalize(keysSt);
    sqlite3_finalize(scanSt);
    sqlite3_close(raw);
    vlt::forms::Unload<vlt::frm_Reservations>();
    g.DbConnection->Close();
    g.DbConnection.reset();
    return same && windowBack && anonAfter - anonBefore <= 5.0 ? 0 : 1;
}
