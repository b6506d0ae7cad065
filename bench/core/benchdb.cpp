/*
 * Builds benchmark databases straight through SQLite calls and supplies the timing, statistics and
 * process-memory helpers the benchmarks share. NewDatabase makes a fresh file from the delivered
 * schema; PopulateReservations fills it; AddVenue and RawIndexBuild add rows and search tables to
 * a file already built. RawSearch steps a statement the caller prepared against those search
 * tables. SpreadOf underlies Median and MedianRatio, and Result prints the figures as
 * pipe-separated lines. Every SQLite step checked through Check ends the process on failure.
 */
#include "bench/core/benchdb.h"

#include "platform/base/oledate.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>

#include <unistd.h>

namespace benchdb {

// Splits the serial into calendar parts and rebuilds it from year, month, day and the given hour,
// so any time of day already in day is dropped.
double AtHour(double day, int hour)
{
    const vlt::DateParts p = vlt::SplitSerial(day);
    return vlt::MakeSerial(p.year, p.month, p.day, hour);
}

// Writes customer as four base-26 digits, the last letter the lowest digit: 0 gives "aaaa" and 27
// gives "aabb". Higher digits than four are dropped, and the first letter is then raised to upper
// case.
QByteArray CustomerName(int customer)
{
    QByteArray name(4, 'a');
    for (int i = 3; i >= 0; --i, customer /= 26)
        name[i] = char('a' + customer % 26);
    name[0] = char(name[0] - 'a' + 'A');
    return name;
}

// DONE and ROW count as success, so the results of sqlite3_step pass through here as well as those
// of open, prepare and exec.
void Check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void Exec(sqlite3 *db, const char *sql)
{
    Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// The schema is opened before the old file is removed, so a missing schema leaves that file in
// place. Removing the file first makes sqlite3_open create an empty one. The caller owns the
// returned handle and must close it.
sqlite3 *NewDatabase(const QString &path)
{
    QFile schema(QStringLiteral(VLT_SOURCE_DIR "/data/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "data/schema.sql not found\n");
        std::exit(1);
    }
    QFile::remove(path);
    sqlite3 *db = nullptr;
    Check(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    Exec(db, "PRAGMA synchronous=OFF");
    // sqlite3_exec runs each statement of the schema text in turn.
    Check(sqlite3_exec(db, schema.readAll().constData(), nullptr, nullptr, nullptr), db, "schema");
    return db;
}

void PopulateReservations(const QString &path, int reservations, int objects)
{
    sqlite3 *db = NewDatabase(path);
    Exec(db, "BEGIN");
    sqlite3_stmt *resv = nullptr;
    sqlite3_stmt *obj = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, ListDate, "
                             "ListClient, LastName, Persons, ListPersons, ListReserved, State, ListState, Active) "
                             "VALUES (?, ?, ?, ?, '10:00 - 12:00', ?, ?, 4, 4, 'Tisch 7', 2, 'Reserviert', ?)",
                             -1, &resv, nullptr),
          db, "prepare");
    Check(sqlite3_prepare_v2(db, "INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (?, ?)", -1, &obj,
                             nullptr),
          db, "prepare");
    // The fixed seed and the fixed order of rng() calls (hour, length, customer, client key,
    // active, object) make the same file for the same arguments; adding or reordering a call
    // changes every later row.
    std::mt19937 rng(42);
    for (int id = 1; id <= reservations; ++id) {
        // Keys grow with time, as the program assigns them.
        const double day = FirstDay + std::floor(double(id - 1) * Days / reservations);
        const int hour = 8 + int(rng() % 12);
        const double begin = AtHour(day, hour);
        const double end = AtHour(day, hour + 1 + int(rng() % 6));
        const QByteArray client = "Kunde " + CustomerName(int(rng() % Customers));
        sqlite3_bind_int(resv, 1, id);
        sqlite3_bind_int(resv, 2, int(rng() % 50000) + 1);
        sqlite3_bind_double(resv, 3, begin);
        sqlite3_bind_double(resv, 4, end);
        sqlite3_bind_text(resv, 5, client.constData(), int(client.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(resv, 6, client.constData(), int(client.size()), SQLITE_TRANSIENT);
        // One reservation in 20 is stored with Active 0.
        sqlite3_bind_int(resv, 7, rng() % 20 == 0 ? 0 : 1);
        Check(sqlite3_step(resv), db, "insert");
        sqlite3_reset(resv);
        const int first = int(rng() % objects) + 1;
        // A second object is the next key, wrapping to 1: with 1000 objects and a first object of
        // 1000, the second is (999 + 1) % 1000 + 1 = 1.
        for (int k = 0; k < (id % 10 == 0 ? 2 : 1); ++k) {
            sqlite3_bind_int(obj, 1, (first - 1 + k) % objects + 1);
            sqlite3_bind_int(obj, 2, id);
            Check(sqlite3_step(obj), db, "insert");
            sqlite3_reset(obj);
        }
    }
    sqlite3_finalize(resv);
    sqlite3_finalize(obj);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// Opens an existing file and adds its rows in one transaction: object type cycles 1 to 3, persons
// 2 to 7, and sort is ten times the key.
void AddVenue(const QString &path, int objects)
{
    sqlite3 *db = nullptr;
    Check(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    Exec(db, "BEGIN");
    Exec(db, "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10)");
    sqlite3_stmt *st = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                             "Persons, Sort) VALUES (?, 1, ?, ?, ?, ?)",
                             -1, &st, nullptr),
          db, "prepare");
    for (int id = 1; id <= objects; ++id) {
        const QByteArray text = "Tisch " + QByteArray::number(id);
        sqlite3_bind_int(st, 1, id);
        sqlite3_bind_text(st, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, id % 3 + 1);
        sqlite3_bind_int(st, 4, 2 + id % 6);
        sqlite3_bind_int(st, 5, id * 10);
        Check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

void RawIndexBuild(const QString &path)
{
    sqlite3 *db = nullptr;
    Check(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    Exec(db, "BEGIN");
    // A trigram index with case_sensitive 1 over lower()-folded texts leaves folding to lower().
    // rowid is the reservation key, so matches lead back to their reservation.
    Exec(db, "CREATE VIRTUAL TABLE tbl_ReservationsSearch USING fts5(ListClient, ListState, Prefs, "
             "tokenize='trigram case_sensitive 1', columnsize=0)");
    Exec(db, "INSERT INTO tbl_ReservationsSearch (rowid, ListClient, ListState, Prefs) SELECT "
             "ReservationID, lower(ListClient), lower(ListState), lower(Prefs) FROM tbl_Reservations");
    Exec(db, "CREATE TABLE tbl_ReservationsSearchPersons (ReservationID INTEGER PRIMARY KEY, ListPersons LONG)");
    Exec(db, "INSERT INTO tbl_ReservationsSearchPersons (ReservationID, ListPersons) SELECT ReservationID, "
             "ListPersons FROM tbl_Reservations");
    Exec(db, "CREATE INDEX ix_ReservationsSearchPersons_ListPersons ON tbl_ReservationsSearchPersons (ListPersons)");
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

std::vector<qint64> RawSearch(sqlite3_stmt *st, const QString &foldedTerm, const QString &term)
{
    // Double quotes make the folded term a single FTS5 phrase.
    const QByteArray match = ('"' + foldedTerm + '"').toUtf8();
    const QByteArray like = ('%' + term + '%').toUtf8();
    sqlite3_bind_text(st, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, like.constData(), int(like.size()), SQLITE_TRANSIENT);
    std::vector<qint64> keys;
    // Every column is read through sqlite3_column_value so the timing includes reading values;
    // only column 0 is kept. reset() leaves the statement ready for the next term.
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_value(st, c);
        keys.push_back(sqlite3_column_int64(st, 0));
    }
    sqlite3_reset(st);
    return keys;
}

double Median(std::vector<double> samples)
{
    return samples.empty() ? -1 : SpreadOf(std::move(samples)).median;
}

// Sorts a copy. For an even count the median is the upper middle: four samples give index 2. p95
// is index size * 95 / 100: 2000 samples give 1900, ten samples give 9, the maximum.
Spread SpreadOf(std::vector<double> samples)
{
    Spread s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    s.median = samples[samples.size() / 2];
    s.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / double(samples.size());
    s.p95 = samples[samples.size() * 95 / 100];
    s.max = samples.back();
    return s;
}

// Pairs only as far as the shorter series reaches; with no pairs the result is SpreadOf's 0.
double MedianRatio(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    return SpreadOf(ratios).median;
}

void Result(const char *measure, int reservations, double programMs, double rawMs, const char *target,
            double ratio)
{
    // Three shapes: a given ratio is printed to two places; otherwise program / raw to one place,
    // 0 when raw is 0; with no raw time, dashes fill the raw and ratio fields.
    if (rawMs >= 0 && ratio >= 0)
        std::printf("RESULT|%s|%d|%.3f|%.3f|%.2f|%s\n", measure, reservations, programMs, rawMs, ratio, target);
    else if (rawMs >= 0)
        std::printf("RESULT|%s|%d|%.3f|%.3f|%.1f|%s\n", measure, reservations, programMs, rawMs,
                    rawMs > 0 ? programMs / rawMs : 0.0, target);
    else
        std::printf("RESULT|%s|%d|%.3f|-|-|%s\n", measure, reservations, programMs, target);
    // Flushed at once, so a script reading through a pipe has each line before the benchmark goes
    // on.
    std::fflush(stdout);
}

std::vector<double> StatusMB(pid_t pid, std::initializer_list<const char *> fields)
{
    std::vector<double> values(fields.size(), -1.0);
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return values;
    // Status lines hold kB values such as "VmHWM:   204800 kB", which gives 200 MB. The key
    // includes the colon, so one field name does not match a longer one that starts with it.
    for (const QByteArray &line : file.readAll().split('\n')) {
        size_t i = 0;
        for (const char *field : fields) {
            const QByteArray key = QByteArray(field) + ':';
            if (line.startsWith(key))
                values[i] = line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
            ++i;
        }
    }
    return values;
}

double StatusMB(const char *field)
{
    // Reads this process's own status file; the value is -1 when the field or file can't be read.
    return StatusMB(getpid(), {field}).front();
}

double MsOf(const std::function<void()> &work)
{
    const auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double MsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

QByteArray AtLoad(const char *measure, double load)
{
    // The load is written with one decimal: 1.23 gives "<measure> [load 1.2]".
    return QByteArray(measure) + QStringLiteral(" [load %1]").arg(load, 0, 'f', 1).toUtf8();
}

double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    // Takes the first field of /proc/loadavg, the one-minute average; text that does not parse as
    // a number also gives -1.
    const double load = file.readAll().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1;
}

double PeakMemoryMB()
{
    return StatusMB("VmHWM");
}

double PeakMemoryMB(pid_t pid)
{
    // An unreadable file gives -1 from StatusMB, which becomes 0 here.
    return std::max(0.0, StatusMB(pid, {"VmHWM"}).front());
}

} // namespace benchdb
