// kv_List's open, sort and requery of 100,000 customers, each beside the raw
// query (the same SQL text stepped through SQLite with every column read) and
// beside the same text opened through the database layer alone.
//
//   bench_list [customers] [rounds] [frames]
//
// Prints the best of the rounds for each step and the ratio list / raw.
// Then the paint pass: a visible page of 40 rows repainted at scroll
// positions all over the list, each pass timed alone (scroll bars, the rows'
// cells in five formats, the header, all into the back buffer); the median,
// the 95th percentile and the best time per frame.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include <sqlite3.h>

#include "clientsdb.h"
#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

using namespace vlt;

namespace {

// The best time of the rounds, in milliseconds.
double Best(int rounds, const std::function<void()> &step)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Steps the statement to its end reading every column, as a recordset must.
qint64 RawQuery(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw query failed: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
    qint64 sum = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sum += qint64(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                sum += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(st);
    return sum;
}

void Report(const char *step, double list, double layer, double raw)
{
    std::printf("%-8s list %8.1f ms   layer %8.1f ms   raw %8.1f ms   list/raw %5.2f   list/layer %5.2f\n", step,
                list, layer, raw, list / raw, list / layer);
}

// The same text opened through the database layer alone.
double Layer(int rounds, const QString &sql)
{
    return Best(rounds, [&] {
        auto rs = G().DbConnection->OpenRecordset(sql);
        rs->RecordCount();
    });
}

// The paint pass over a page of 40 rows, frames times; the median in ms.
double PaintFrames(int customers, int frames)
{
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
        std::exit(1);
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
    std::printf("paint    a page of %d rows (%dx%d), %d frames: median %.3f ms   95%% %.3f ms   best %.3f ms"
                "   (target < 4 ms)\n",
                kPage, list.width(), list.height(), frames, median,
                times[std::min(times.size() - 1, times.size() * 95 / 100)], times.front());
    return median;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 500;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    QString error;
    if (!testing::OpenClientsDatabase(path, testing::GeneratedClients(customers), &error)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(error));
        return 2;
    }
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);

    kv_List list;
    list.resize(600, 400);
    list.SetAutoRedraw(false);
    list.SetInitSQLOrder(QStringLiteral("LastName"));
    list.SetIDField(QStringLiteral("ClientID"));
    list.Columns.Add("LastName", "Name", "LastName", 0, "LastName @", "", 120);
    list.Columns.Add("FirstName", "Vorname", "FirstName", 0, "FirstName @", "", 100);
    list.Columns.Add("City", "Ort", "City", 0, "City @", "", 100);
    list.SetAutoRedraw(true);

    const QString select = QStringLiteral("SELECT * FROM tbl_Clients");
    const QString byName = select + QStringLiteral(" ORDER BY LastName");
    const QString byFirstDesc = select + QStringLiteral(" ORDER BY FirstName DESC");

    std::printf("%d customers, best of %d rounds\n", customers, rounds);
    qint64 sink = 0;
    const double openList = Best(rounds, [&] {
        list.SetSQLSelect(QString());
        list.SetSQLSelect(select);
    });
    const double openRaw = Best(rounds, [&] { sink += RawQuery(raw, byName); });
    Report("open", openList, Layer(rounds, byName), openRaw);

    const double sortList = Best(rounds, [&] {
        // Two clicks on the same header: the second sorts descending.
        list.ActivateSQLofColumn(2, false);
        list.ActivateSQLofColumn(2, false);
        list.ChangeRecordset();
        list.Columns.Item(2)->SetColumnSortAsc(false);
    });
    const double sortRaw = Best(rounds, [&] { sink += RawQuery(raw, byFirstDesc); });
    Report("sort", sortList, Layer(rounds, byFirstDesc), sortRaw);

    const double requeryList = Best(rounds, [&] { list.Requery(); });
    const double requeryRaw = Best(rounds, [&] { sink += RawQuery(raw, byFirstDesc); });
    Report("requery", requeryList, Layer(rounds, byFirstDesc), requeryRaw);

    if (list.RecordCount() != customers || list.RecordSet()->Source() != byFirstDesc) {
        std::fprintf(stderr, "unexpected state: %d rows, %s\n", list.RecordCount(),
                     qPrintable(list.RecordSet()->Source()));
        return 1;
    }
    std::printf("(checksum %lld)\n", static_cast<long long>(sink));
    sqlite3_close(raw);
    PaintFrames(customers, frames);
    return 0;
}
