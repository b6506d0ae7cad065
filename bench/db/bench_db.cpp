// The database layer beside raw sqlite3 on the same data in the same run:
// opening a 10,000-row recordset against a prepared-statement loop that reads
// every value, sorted by a column of plain ASCII names and by one with
// umlauts, opening one row by its key, and the translation of typical
// statements.
//
//   bench_db [rows]      (bench_db 100000 for the size of a large customer list)

#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vlt;
using Clock = std::chrono::steady_clock;

namespace {

// Returns microseconds, unlike MsOf's milliseconds.
double Elapsed(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Sorts the caller's vector in place and takes the upper middle; times must not be empty.
double MedianOf(std::vector<double> &times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Medians of two pieces of work run in turns, in microseconds, so a busy
// machine slows both alike.
std::pair<double, double> Medians(int runs, const std::function<void()> &a, const std::function<void()> &b)
{
    std::vector<double> ta;
    std::vector<double> tb;
    a();   // warm the page cache
    b();
    // Within each run a goes before b, so both see alike the load of that moment.
    for (int i = 0; i < runs; ++i) {
        ta.push_back(Elapsed(a));
        tb.push_back(Elapsed(b));
    }
    return {MedianOf(ta), MedianOf(tb)};
}

void Check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The plain loop: prepare, step every row, read every value, finalize.
long long RawRead(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    long long sum = 0;
    // The column count is known after prepare, before any step, and stays fixed for the loop.
    const int n = sqlite3_column_count(st);
    // Every value is folded into the sum so the reads can't be optimised away: an integer as
    // itself, a float truncated, text as its first byte plus its length; NULLs and blobs add
    // nothing.
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sum += (long long)sqlite3_column_double(st, c);
                break;
            case SQLITE_TEXT:
                sum += sqlite3_column_text(st, c)[0] + sqlite3_column_bytes(st, c);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(st);
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    VLocale::Pin(QStringLiteral("de_DE"));
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));

    // The program's schema and a customer table of the given size.
    sqlite3 *raw = nullptr;
    // Opening creates the file; the schema and rows then go in through this raw handle, which
    // stays open for the raw side of every measure.
    sqlite3_open(path.toUtf8().constData(), &raw);
    QFile schema(QStringLiteral(VLT_BENCH_SOURCE_DIR "/data/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no schema\n");
        return 1;
    }
    Check(sqlite3_exec(raw, schema.readAll().constData(), nullptr, nullptr, nullptr), raw);
    Check(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), raw);
    sqlite3_stmt *ins = nullptr;
    Check(sqlite3_prepare_v2(raw,
                             "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Firm, Address, ZIP, "
                             "City, Phone, Mobile, Email, Country, GroupFX, Created, MutDate, MutUser) VALUES "
                             "(?1, 1, ?2, ?3, ?4, 'Bahnhofstrasse 12', ?5, ?6, '044 123 45 67', '079 765 43 21', ?7, "
                             "'Schweiz', ?8, 45000.5, 45001.25, 'System')",
                             -1, &ins, nullptr),
          raw);
    // Ten last names, three with umlauts, so one sort key has non-ASCII text.
    static const char *names[] = {"Müller", "Meier", "Schmid", "Keller", "Weber", "Huber", "Schneider", "Ärni",
                                  "Zürcher", "Brunner"};
    for (int i = 1; i <= rows; ++i) {
        // The suffix i % 977 repeats names: i = 978 gives names[8] with 1, "Zürcher1".
        const QByteArray last = QByteArray(names[i % 10]) + QByteArray::number(i % 977);
        const QByteArray first = "Vorname" + QByteArray::number(i);
        // Only every third row has a firm name.
        const QByteArray firm = i % 3 ? QByteArray() : "Firma " + QByteArray::number(i);
        const QByteArray mail = "kunde" + QByteArray::number(i) + "@example.org";
        sqlite3_bind_int(ins, 1, i);
        sqlite3_bind_text(ins, 2, last.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, first.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, firm.constData(), -1, SQLITE_TRANSIENT);
        // The temporary holding the ZIP dies at the end of this statement, so SQLITE_TRANSIENT has
        // SQLite copy it during the bind. ZIPs run from 1000 to 8999.
        sqlite3_bind_text(ins, 5, QByteArray::number(1000 + i % 8000).constData(), -1, SQLITE_TRANSIENT);
        // String literals live for the whole program, so SQLITE_STATIC is enough for them. City
        // alternates between the two names.
        sqlite3_bind_text(ins, 6, i % 2 ? "Zürich" : "Bern", -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 7, mail.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 8, i % 4);
        Check(sqlite3_step(ins), raw);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw);

    // The layer's connection opens after COMMIT, so it sees every inserted row.
    auto conn = db::Connection::Open(path);
    const int runs = 31;
    {
        // The very first open, before any recordset has freed its memory.
        const auto start = Clock::now();
        // Timed before Medians warms anything, so this shows the cost of a cold first open.
        auto first = conn->OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients"));
        const double tFirst = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        const auto rawStart = Clock::now();
        const long long rawSum = RawRead(raw, "SELECT * FROM tbl_Clients");
        const double tRawFirst = std::chrono::duration<double, std::micro>(Clock::now() - rawStart).count();
        // rawSum is printed so its reads are used.
        std::printf("First open of %d rows: raw %.0f us, layer %.0f us (%lld)\n", first->RecordCount(), tRawFirst,
                    tFirst, rawSum % 10);
    }
    std::printf("Recordset of %d rows, 19 columns (median of %d runs)\n", rows, runs);

    struct Case
    {
        const char *title;
        const char *sql;
    };
    const Case cases[] = {
        {"SELECT * FROM tbl_Clients", "SELECT * FROM tbl_Clients"},
        {"... ORDER BY FirstName (ASCII)", "SELECT * FROM tbl_Clients ORDER BY FirstName"},
        {"... ORDER BY LastName (umlauts)", "SELECT * FROM tbl_Clients ORDER BY LastName"},
        {"... WHERE City like '%RICH%'", "SELECT * FROM tbl_Clients WHERE City like '%RICH%'"},
    };
    // volatile and the accumulation keep every result in use; main's return reads sink for the
    // same reason.
    volatile long long sink = 0;
    for (const Case &c : cases) {
        // Medians returns the first piece of work's median first, so raw comes before layer here.
        const auto [tRaw, tLayer] = Medians(
            runs, [&] { sink = sink + RawRead(raw, c.sql); },
            [&] {
                auto rs = conn->OpenRecordset(QString::fromUtf8(c.sql));
                sink = sink + rs->RecordCount();
            });
        // A ratio above 1 means the layer took longer than the raw loop.
        std::printf("  %-32s raw %8.0f us   layer %8.0f us   ratio %.2f\n", c.title, tRaw, tLayer, tLayer / tRaw);
    }
    std::printf("  (raw sqlite3 sorts and matches with its own ASCII NOCASE and LIKE, the layer with the Unicode ones)\n");

    // One row by its key, as forms and lookups open them: the cost of a
    // statement's preparation and the recordset's own work per open.
    {
        const int opens = 2000;
        int next = 0;
        // next counts on across every run and both sides, cycling keys 1 to rows: with 10,000
        // rows, next = 10,000 gives key 1. The two sides therefore read different keys.
        auto sqlOf = [&] { return QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID=%1").arg(next++ % rows + 1); };
        const auto [tRaw, tLayer] = Medians(
            runs,
            [&] {
                for (int i = 0; i < opens; ++i)
                    sink = sink + RawRead(raw, sqlOf().toUtf8().constData());
            },
            [&] {
                for (int i = 0; i < opens; ++i)
                    sink = sink + conn->OpenRecordset(sqlOf())->RecordCount();
            });
        // Per-open times are the medians divided by opens; the ratio is taken over the whole runs.
        std::printf("  %-32s raw %8.1f us   layer %8.1f us   ratio %.2f\n", "one row by its key (mean)", tRaw / opens,
                    tLayer / opens, tLayer / tRaw);
    }

    // Reading every value of the opened recordset as typed values.
    auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients"));
    std::vector<double> reads;
    // Each pass returns to the first row, so all 31 passes read the same recordset in full.
    for (int r = 0; r < runs; ++r)
        reads.push_back(Elapsed([&] {
        rs->MoveFirst();
        const int n = rs->FieldCount();
        while (!rs->EOF_()) {
            for (int i = 0; i < n; ++i)
                sink = sink + int(rs->Field(i).type());
            rs->MoveNext();
        }
    }));
    std::printf("  reading all %d values as Variants       %8.0f us\n", rows * rs->FieldCount(), MedianOf(reads));

    std::printf("\nTranslation of a statement (mean of 100000 calls)\n");
    // The same overlap window as the availability probe, here with CDate text dates, a venue
    // condition and a sort.
    const QString window = QStringLiteral(
        "SELECT * FROM qry_Reservations  WHERE  VenueFX=1 AND ( (BeginDate >= CDate('2024-12-20 00:00:00') AND "
        "BeginDate <CDate('2024-12-21 00:00:00')) OR  (BeginDate >= CDate('2024-12-20 00:00:00') AND EndDate   "
        "<CDate('2024-12-21 00:00:00')) OR  (CDate('2024-12-20 00:00:00')>=BeginDate   AND "
        "CDate('2024-12-21 00:00:00')<=EndDate )  OR  (EndDate   > CDate('2024-12-20 00:00:00') AND EndDate   "
        "<CDate('2024-12-21 00:00:00')) )  ORDER BY BeginDate");
    const QString statements[] = {
        QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID=17"),
        QStringLiteral("SELECT TOP 1 * FROM tbl_Venues WHERE Active<>0"),
        window,
    };
    for (const QString &s : statements) {
        const int calls = 100000;
        const auto start = Clock::now();
        // Each call's translated length feeds sink, and the total time is divided by the number of
        // calls.
        for (int i = 0; i < calls; ++i)
            sink = sink + db::TranslateSql(s).sql.size();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
        std::printf("  %3lld chars  %6.2f us  %s\n", (long long)s.size(), us, qPrintable(s.left(60)));
    }
    sqlite3_close(raw);
    // Returns 0 unless sink happens to equal 42; testing it keeps the accumulated work alive.
    return sink == 42 ? 1 : 0;
}
