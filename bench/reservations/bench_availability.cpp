// The availability view's listing of a venue of 200 objects among 1,000,000
// reservations over ten years, all on that venue's objects: the time of one
// listing through the view (object query, overlap probe, cards), for a window
// near the end of the data (the working day, with about two months booked
// ahead), one in the middle of it and one in its first year; beside raw
// SQLite giving the same answer on the same file by a query bounded on both
// sides; then the process's peak memory.
//
//   bench_availability [reservations] [objects]     (defaults 1000000 and 200)
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "bench/core/benchdb.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "core/lib/windowcondition.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "reservations/availability.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

struct Case
{
    const char *name;
    double day;
    bool showOK;
    bool alternate = false;   // each run lists the day and the next in turn
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reservations = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    const int objects = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    auto t0 = Clock::now();
    benchdb::PopulateReservations(path, reservations, objects);
    benchdb::AddVenue(path, objects);
    std::printf("Availability listing: %d objects of one venue, %d reservations on them over %d days, built in "
                "%.1f s\n",
                objects, reservations, benchdb::Days, Ms(t0) / 1000.0);

    vlt::SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
    vlt::SetText(64, QStringLiteral("Keine freien Objekte gefunden."));
    vlt::SetText(65, QStringLiteral("Keine belegten Objekte gefunden."));
    vlt::SetText(110, QStringLiteral("Personen"));
    vlt::SetText(114, QStringLiteral("Person"));
    vlt::GlobalState &g = vlt::G();
    g.DbConnection = vlt::db::Connection::Open(path);
    g.CurrentVenueID = 1;
    g.CurrentVenueText = QStringLiteral("Saal");
    g.TimeGridHours = 0.5;
    g.DefaultDurationHours = 2.0;
    g.SelectedDate = benchdb::FirstDay;
    vlt::frm_Availability &view = vlt::forms::Get<vlt::frm_Availability>();

    // Raw SQLite on the same file: the objects of the venue and the taken
    // objects by a query bounded on both sides, every row stepped through.
    sqlite3 *raw = nullptr;
    benchdb::Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw,
                   "open");
    sqlite3_stmt *longestSt = nullptr;
    benchdb::Check(sqlite3_prepare_v2(raw, "SELECT max(EndDate-BeginDate) FROM tbl_Reservations", -1, &longestSt,
                                      nullptr),
                   raw, "prepare");
    sqlite3_stmt *objectsSt = nullptr;
    benchdb::Check(sqlite3_prepare_v2(raw,
                                      "SELECT VenueObjectID, ObjectText, Persons FROM tbl_VenueObjects "
                                      "WHERE VenueFX=1 ORDER BY Sort",
                                      -1, &objectsSt, nullptr),
                   raw, "prepare");
    sqlite3_stmt *takenSt = nullptr;
    benchdb::Check(sqlite3_prepare_v2(raw,
                                      "SELECT o.VenueObjectFX, r.ReservationID FROM tbl_Reservations AS r "
                                      "JOIN tbl_ResvObjects AS o ON o.ReservationFX = r.ReservationID "
                                      "WHERE r.BeginDate >= ?1 - ?3 AND r.BeginDate < ?2 AND r.EndDate > ?1 "
                                      "AND r.Active<>0",
                                      -1, &takenSt, nullptr),
                   raw, "prepare");
    const auto rawListing = [&](const vlt::TimeWindow &w) {
        long rows = 0;
        sqlite3_step(longestSt);
        const double longest = sqlite3_column_double(longestSt, 0);
        sqlite3_reset(longestSt);
        while (sqlite3_step(objectsSt) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(objectsSt);
        sqlite3_bind_double(takenSt, 1, w.from);
        sqlite3_bind_double(takenSt, 2, w.to);
        sqlite3_bind_double(takenSt, 3, longest);
        while (sqlite3_step(takenSt) == SQLITE_ROW)
            ++rows;
        sqlite3_reset(takenSt);
        return rows;
    };

    // The last reservations lie two months after the working day.
    const double lastDay = benchdb::FirstDay + benchdb::Days - 1;
    const Case cases[] = {{"working day, free objects", lastDay - 60, true},
                          {"working day, taken objects", lastDay - 60, false},
                          {"middle of the data, free objects", benchdb::FirstDay + benchdb::Days / 2, true},
                          {"first year, free objects", benchdb::FirstDay + 200, true},
                          // Another answer on every run: the cards change
                          // and the queries are new texts.
                          {"working day and the next in turn, free objects", lastDay - 60, true, true}};
    const int runs = 30;
    bool met = true;
    std::printf("  one listing (SetTimeFilter), window 10:00-12:00, %d runs after 3 warm-up runs, beside raw SQLite "
                "(objects and a bounded overlap query):\n",
                runs);
    for (const Case &c : cases) {
        g.SelectedDate = c.day;
        double from = 10.0, to = 12.0;
        view.ShowTimeBar(from, to);
        view.SetShowOK(c.showOK);
        for (int i = 0; i < 3; ++i)
            view.SetTimeFilter(false);
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            if (c.alternate)
                g.SelectedDate = c.day + (i % 2);
            t0 = Clock::now();
            view.SetTimeFilter(false);
            ms.push_back(Ms(t0));
        }
        g.SelectedDate = c.day;
        int shown = 0;
        for (std::size_t i = 1; i < view.pic_Object.size(); ++i)
            shown += view.pic_Object[i]->isHidden() ? 0 : 1;
        const vlt::TimeWindow window{benchdb::AtHour(c.day, 10), benchdb::AtHour(c.day, 12)};
        std::vector<double> rawMs;
        for (int i = 0; i < runs + 3; ++i) {
            t0 = Clock::now();
            rawListing(window);
            if (i >= 3)
                rawMs.push_back(Ms(t0));
        }
        // The listing's database work alone through the program's layer:
        // the objects and the probe, every row read.
        std::vector<double> probeMs;
        for (int i = 0; i < runs + 3; ++i) {
            t0 = Clock::now();
            auto objectsRs = vlt::OpenRecordset(
                QStringLiteral("SELECT * FROM tbl_VenueObjects WHERE VenueFX=1 ORDER BY Sort, VenueObjectID"));
            auto takenRs = vlt::OpenRecordset(vlt::TakenObjectsSql(window, 0));
            for (; !takenRs->EOF_(); takenRs->MoveNext())
                takenRs->Field(0);
            if (i >= 3)
                probeMs.push_back(Ms(t0));
        }
        const benchdb::Spread p = benchdb::SpreadOf(probeMs);
        const benchdb::Spread s = benchdb::SpreadOf(ms);
        const benchdb::Spread r = benchdb::SpreadOf(rawMs);
        if (c.showOK && !c.alternate) {
            const QByteArray queries = QByteArray("availability queries alone (program's layer), ") + c.name;
            benchdb::Result(queries.constData(), reservations, p.median, r.median, "within 5x raw, flat");
        }
        std::printf("    %-48s median %7.2f ms   p95 %7.2f ms   max %7.2f ms   (%d cards)   raw median %6.3f ms  "
                    "ratio %.1f\n",
                    c.name, s.median, s.p95, s.max, shown, r.median, r.median > 0 ? s.median / r.median : 0.0);
        const QByteArray measure = QByteArray("availability listing, ") + c.name;
        benchdb::Result(measure.constData(), reservations, s.median, r.median, "< 3 ms, within 5x raw");
        met = met && s.median < 3.0 && s.median <= 5.0 * r.median;
    }
    std::printf("  target: every listing under 3 ms and within 5x raw SQLite (median): %s\n", met ? "met" : "missed");
    const double peak = benchdb::PeakMemoryMB();
    std::printf("  peak memory of the process after the listings: %.0f MB (target < 150 MB)\n", peak);
    std::printf("RESULT|peak memory after listing %d objects, MB|%d|%.0f|-|-|< 150 MB\n", objects, reservations, peak);
    sqlite3_finalize(longestSt);
    sqlite3_finalize(objectsSt);
    sqlite3_finalize(takenSt);
    sqlite3_close(raw);

    // The other way to bound a window: an R*Tree over (begin, end), built
    // here on the same file after the listings, asked the same question.
    benchdb::Check(sqlite3_open(QFile::encodeName(path).constData(), &raw), raw, "open");
    t0 = Clock::now();
    benchdb::Exec(raw, "CREATE VIRTUAL TABLE resv_span USING rtree(id, b, e)");
    benchdb::Exec(raw, "INSERT INTO resv_span SELECT ReservationID, BeginDate, EndDate FROM tbl_Reservations "
                       "WHERE BeginDate <= EndDate");
    const double rtreeBuild = Ms(t0);
    sqlite3_stmt *spanSt = nullptr;
    benchdb::Check(sqlite3_prepare_v2(raw,
                                      "SELECT o.VenueObjectFX, r.ReservationID FROM resv_span AS s "
                                      "JOIN tbl_Reservations AS r ON r.ReservationID = s.id "
                                      "JOIN tbl_ResvObjects AS o ON o.ReservationFX = r.ReservationID "
                                      "WHERE s.b < ?2 AND s.e > ?1 AND r.BeginDate < ?2 AND r.EndDate > ?1 "
                                      "AND r.Active<>0",
                                      -1, &spanSt, nullptr),
                   raw, "prepare");
    for (const Case &c : cases) {
        if (!c.showOK || c.alternate)
            continue;
        std::vector<double> spanMs;
        for (int i = 0; i < runs + 3; ++i) {
            t0 = Clock::now();
            sqlite3_bind_double(spanSt, 1, benchdb::AtHour(c.day, 10));
            sqlite3_bind_double(spanSt, 2, benchdb::AtHour(c.day, 12));
            while (sqlite3_step(spanSt) == SQLITE_ROW) {
            }
            sqlite3_reset(spanSt);
            if (i >= 3)
                spanMs.push_back(Ms(t0));
        }
        std::printf("  raw SQLite through an R*Tree instead, %-27s median %6.3f ms (the tree built in %.0f ms)\n",
                    c.name, benchdb::SpreadOf(spanMs).median, rtreeBuild);
    }
    sqlite3_finalize(spanSt);
    sqlite3_close(raw);

    vlt::forms::Unload<vlt::frm_Availability>();
    g.DbConnection->Close();
    g.DbConnection.reset();
    return 0;
}
