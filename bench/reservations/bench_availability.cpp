// The availability view's listing of a venue of 200 objects among 1,000,000
// reservations over ten years, all on that venue's objects: the time of one
// listing through the view shown on the screen (object query, overlap probe,
// the cards made and painted), and of its queries alone, for a day near the
// end of the data (the working day, with about two months booked ahead), in
// the middle of it and in its first year; every run lists a day not listed
// before (the refresh of the same day is measured apart and named so).
// Beside raw SQLite in its best form on the same file (the objects and one
// overlap query bounded on both sides, prepared once, the day's bounds
// bound), in alternating pairs: the ratio is the median of the pairs' ratios. Then the process's peak memory.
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

struct Case
{
    const char *name;
    double day;
    bool showOK;
    bool refresh = false;   // the same day again on every run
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
                objects, reservations, benchdb::Days, benchdb::MsSince(t0) / 1000.0);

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
    // On the screen, as the page stands in the main window.
    view.resize(1000, 650);
    view.show();
    QApplication::processEvents();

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
                                      "SELECT VenueObjectID, ObjectTypeFX, ObjectText, Persons FROM "
                                      "tbl_VenueObjects WHERE VenueFX=1 ORDER BY Sort, VenueObjectID",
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
        // The values a card shows, read as the program reads them.
        long sum = 0;
        while (sqlite3_step(objectsSt) == SQLITE_ROW) {
            sum += sqlite3_column_int(objectsSt, 0) + sqlite3_column_int(objectsSt, 1) + sqlite3_column_int(objectsSt, 3);
            sum += sqlite3_column_bytes(objectsSt, 2) + (sqlite3_column_text(objectsSt, 2) != nullptr);
            ++rows;
        }
        sqlite3_reset(objectsSt);
        sqlite3_bind_double(takenSt, 1, w.from);
        sqlite3_bind_double(takenSt, 2, w.to);
        sqlite3_bind_double(takenSt, 3, longest);
        while (sqlite3_step(takenSt) == SQLITE_ROW) {
            sum += sqlite3_column_int(takenSt, 0) + sqlite3_column_int(takenSt, 1);
            ++rows;
        }
        sqlite3_reset(takenSt);
        return rows + (sum == -1);
    };

    // The last reservations lie two months after the working day. A new day
    // each run: the days before the case's day, one after the other, each
    // listed once (the queries alone on days of their own).
    const double lastDay = benchdb::FirstDay + benchdb::Days - 1;
    const int runs = 30;
    const Case cases[] = {{"working day, free objects", lastDay - 60, true},
                          {"working day, taken objects", lastDay - 60 - 3 * runs, false},
                          {"middle of the data, free objects", benchdb::FirstDay + benchdb::Days / 2, true},
                          {"first year, free objects", benchdb::FirstDay + 300, true},
                          {"refresh of the same day (cards and answers as before), free objects", lastDay - 60 + 1,
                           true, true}};
    bool met = true;
    std::printf("  window 10:00-12:00, %d runs after 3 warm-up runs, each run a new day, beside raw SQLite "
                "(objects and one bounded overlap query), alternating:\n",
                runs);
    // The listing as the user meets it: the cards made and the card view
    // painted, at once (a synchronous repaint of the viewport with its
    // visible cards, whatever changed).
    const auto listing = [&](double day) {
        g.SelectedDate = day;
        const auto t = Clock::now();
        view.SetTimeFilter(false);
        view.pic_List->repaint();
        return benchdb::MsSince(t);
    };
    const auto queriesAlone = [&](double day) {
        const vlt::TimeWindow window{benchdb::AtHour(day, 10), benchdb::AtHour(day, 12)};
        const auto t = Clock::now();
        auto objectsRs = vlt::OpenRecordset(vlt::ListedObjectsSql(1, QString()));
        for (; !objectsRs->EOF_(); objectsRs->MoveNext())
            for (int f = 0; f < 4; ++f)
                objectsRs->Field(f);
        auto takenRs = vlt::OpenRecordset(vlt::TakenObjectsSql(window, 0));
        for (; !takenRs->EOF_(); takenRs->MoveNext()) {
            takenRs->Field(0);
            takenRs->Field(1);
        }
        return benchdb::MsSince(t);
    };
    const auto rawOf = [&](double day) {
        const auto t = Clock::now();
        rawListing({benchdb::AtHour(day, 10), benchdb::AtHour(day, 12)});
        return benchdb::MsSince(t);
    };
    // Program and raw on the same day, which goes first alternating.
    const auto pairs = [&](const auto &programSide, double firstDay, double step, int count,
                           std::vector<double> &programMs, std::vector<double> &rawMs, std::vector<double> &ratios) {
        for (int i = 0; i < count; ++i) {
            const double day = firstDay + step * i;
            double p = 0, r = 0;
            if (i % 2 == 0) {
                p = programSide(day);
                r = rawOf(day);
            } else {
                r = rawOf(day);
                p = programSide(day);
            }
            if (i < 3)
                continue;
            programMs.push_back(p);
            rawMs.push_back(r);
            ratios.push_back(p / r);
        }
    };
    for (const Case &c : cases) {
        double from = 10.0, to = 12.0;
        g.SelectedDate = c.day;
        view.ShowTimeBar(from, to);
        view.SetShowOK(c.showOK);
        std::vector<double> ms, rawMs, ratios, probeMs, probeRawMs, probeRatios;
        // Listings on the days c.day, c.day-2, ...; the queries alone on
        // c.day-1, c.day-3, ...: no day twice.
        pairs(listing, c.day, c.refresh ? 0.0 : -2.0, runs + 3, ms, rawMs, ratios);
        int shown = 0;
        for (std::size_t i = 1; i < view.pic_Object.size(); ++i)
            shown += view.pic_Object[i]->isHidden() ? 0 : 1;
        pairs(queriesAlone, c.day - 1, c.refresh ? 0.0 : -2.0, runs + 3, probeMs, probeRawMs, probeRatios);
        const benchdb::Spread p = benchdb::SpreadOf(probeMs);
        const benchdb::Spread s = benchdb::SpreadOf(ms);
        const benchdb::Spread r = benchdb::SpreadOf(rawMs);
        const double ratio = benchdb::SpreadOf(ratios).median;
        const double probeRatio = benchdb::SpreadOf(probeRatios).median;
        std::printf("    %-48s median %7.3f ms   p95 %7.3f ms   (%d cards, the last day)   raw median %6.3f ms  "
                    "ratio of pairs %.2f   load %.1f\n",
                    c.name, s.median, s.p95, shown, r.median, ratio, benchdb::LoadAverage());
        std::printf("    %-48s median %7.3f ms   raw median %6.3f ms  ratio of pairs %.2f\n", "  its queries alone",
                    p.median, benchdb::SpreadOf(probeRawMs).median, probeRatio);
        const QByteArray suffix = QByteArray(c.name) + ", " + QByteArray::number(objects) + " objects";
        benchdb::Result(("availability queries alone (program's layer), " + suffix).constData(), reservations,
                        p.median, benchdb::SpreadOf(probeRawMs).median, "at most 1.5x raw", probeRatio);
        benchdb::Result(("availability listing with its cards, " + suffix).constData(), reservations, s.median,
                        r.median, "at most 2.5x raw (200 objects)", ratio);
        if (!c.refresh)
            met = met && probeRatio <= 1.5 && (objects < 200 || ratio <= 2.5);
    }
    std::printf("  target: the queries of a new day at most 1.5x raw, the listing at most 2.5x raw at 200 objects "
                "(median of the pairs): %s\n",
                met ? "met" : "missed");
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
    const double rtreeBuild = benchdb::MsSince(t0);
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
        if (!c.showOK || c.refresh)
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
                spanMs.push_back(benchdb::MsSince(t0));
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
