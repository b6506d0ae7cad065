// The availability view's listing of a venue of 200 objects among 1,000,000
// reservations over ten years, all on that venue's objects: the time of one
// listing through the view (object query, overlap probe, cards), for a window
// near the end of the data (the working day, with about two months booked
// ahead) and for one in the middle of it; beside the one query per object
// that the probe replaces.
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

    // The last reservations lie two months after the working day.
    const double lastDay = benchdb::FirstDay + benchdb::Days - 1;
    const Case cases[] = {{"working day, free objects", lastDay - 60, true},
                          {"working day, taken objects", lastDay - 60, false},
                          {"middle of the data, free objects", benchdb::FirstDay + benchdb::Days / 2, true}};
    const int runs = 30;
    bool met = true;
    std::printf("  one listing (SetTimeFilter), window 10:00-12:00, %d runs after 3 warm-up runs:\n", runs);
    for (const Case &c : cases) {
        g.SelectedDate = c.day;
        double from = 10.0, to = 12.0;
        view.ShowTimeBar(from, to);
        view.SetShowOK(c.showOK);
        for (int i = 0; i < 3; ++i)
            view.SetTimeFilter(false);
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            t0 = Clock::now();
            view.SetTimeFilter(false);
            ms.push_back(Ms(t0));
        }
        int shown = 0;
        for (std::size_t i = 1; i < view.pic_Object.size(); ++i)
            shown += view.pic_Object[i]->isHidden() ? 0 : 1;
        const benchdb::Spread s = benchdb::SpreadOf(ms);
        std::printf("    %-34s median %7.1f ms   mean %7.1f ms   p95 %7.1f ms   max %7.1f ms   (%d cards)\n", c.name,
                    s.median, s.mean, s.p95, s.max, shown);
        if (c.day == lastDay - 60)
            met = met && s.median < 50.0;
    }
    std::printf("  target: a listing on the working day under 50 ms (median): %s\n", met ? "met" : "missed");

    // What the probe replaces: one availability query per object.
    const vlt::TimeWindow window{benchdb::AtHour(lastDay - 60, 10), benchdb::AtHour(lastDay - 60, 12)};
    const QString where = QStringLiteral("SELECT * FROM qry_Availability  WHERE ") + vlt::WindowCondition(window)
                          + QStringLiteral(" AND Active<>0 AND VenueObjectFX=");
    std::vector<double> perObject;
    long rows = 0;
    for (int r = 0; r < 3; ++r) {
        t0 = Clock::now();
        for (int id = 1; id <= objects; ++id)
            rows += vlt::OpenRecordset(where + QString::number(id))->RecordCount();
        perObject.push_back(Ms(t0));
    }
    const benchdb::Spread s = benchdb::SpreadOf(perObject);
    std::printf("  for comparison, one availability query per object (%d queries): median %.1f ms (%ld rows)\n",
                objects, s.median, rows / 3);

    vlt::forms::Unload<vlt::frm_Availability>();
    g.DbConnection->Close();
    g.DbConnection.reset();
    return 0;
}
