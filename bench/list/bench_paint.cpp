// kv_List's paint pass over a list of 100,000 customers: a visible page of
// 40 rows repainted at scroll positions all over the list, each pass timed
// alone (scroll bars, the rows' cells in five formats, the header, the copy
// into the back buffer).
//
//   bench_paint [customers] [frames]
//
// Prints the median, the 95th percentile and the best time per frame.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "clientsdb.h"
#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "platform/db/connection.h"

using namespace vlt;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 500;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    QString error;
    if (!testing::CreateClientsDatabase(QStringLiteral(VLT_SOURCE_DIR "/data/schema.sql"), path,
                                        testing::GeneratedClients(customers), &error)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(error));
        return 2;
    }
    G().DbConnection = db::Connection::Open(path);

    constexpr int kRowHeight = 16;
    constexpr int kPage = 40;
    kv_List list;
    list.resize(640, kv_List::HeaderHeight + kPage * kRowHeight);
    list.SetAutoRedraw(false);
    list.SetInitSQLOrder(QStringLiteral("LastName"));
    list.SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
    list.SetIDField(QStringLiteral("ClientID"));
    list.SetRowHeight(kRowHeight);
    list.Columns.Add("No", "Nr", "", 8, "", "", 50, 1);
    list.Columns.Add("LastName", "Name", "LastName", 0, "LastName @", "", 150);
    list.Columns.Add("FirstName", "Vorname", "FirstName", 0, "FirstName @", "", 120);
    list.Columns.Add("City", "Ort", "City", 11, "City @", "", 120);
    list.Columns.Add("Created", "Erfasst", "Created", 10, "", "", 90, 2);
    list.Columns.Add("Group", "Gruppe", "GroupFX", 4, "", "", 80, 1);
    list.ActivateSQLofColumn(2, false);
    list.ChangeRecordset();
    for (int id = 1; id <= customers; id += 7)
        list.SelectedRows.Add(id, true);
    list.SetAutoRedraw(true);
    list.Refresh();
    if (list.ShowRows != kPage || list.RecordCount() != customers) {
        std::fprintf(stderr, "unexpected list: %d rows shown, %d rows\n", list.ShowRows, list.RecordCount());
        return 1;
    }

    cScrollBars &bars = list.ScrollBars();
    const int max = bars.Max(cScrollBars::BarVertical);
    std::vector<double> times;
    times.reserve(std::size_t(frames));
    for (int i = 0; i < frames; ++i) {
        // Pages spread over the whole list, never two alike in a row.
        const qint64 at = (qint64(i) * 7919 * kRowHeight) % (qint64(max) + 1);
        bars.SetValue(cScrollBars::BarVertical, int(at));
        QElapsedTimer t;
        t.start();
        list.Refresh();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    std::printf("%d customers, a page of %d rows (%dx%d), %d frames\n", customers, kPage, list.width(), list.height(),
                frames);
    std::printf("repaint per frame: median %.3f ms   95%% %.3f ms   best %.3f ms   (target < 4 ms)\n", median, p95,
                times.front());
    return median < 4.0 ? 0 : 1;
}
