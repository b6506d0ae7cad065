#pragma once
// What the database benchmarks share: a large database of reservations built
// straight through SQLite, dates on whole hours, and the spread of a series of
// timings. A failed step ends the benchmark with SQLite's message.

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <vector>

#include <sys/types.h>

namespace benchdb {

constexpr double FirstDay = 45000.0;   // 2023-03-15
constexpr int Days = 3650;             // ten years of reservations
constexpr int Customers = 20000;

// Customer n's name (0 <= n < Customers): four letters, the first upper
// case, "Aaaa" to "Bdnr"; the first three are shared by 26 customers.
QByteArray CustomerName(int customer);

// A day's hour as the program's dates hold it (whole seconds), so SQL dates
// written by the program meet stored begins and ends exactly.
double AtHour(double day, int hour);

void Check(int rc, sqlite3 *db, const char *what);
void Exec(sqlite3 *db, const char *sql);

// A new database at path with the schema and rows of data/schema.sql, open
// for the rows to come (without waiting for the disk).
sqlite3 *NewDatabase(const QString &path);

// The delivered schema, then reservations of 1 to 6 hours from 08:00 on over
// Days days, keys growing with time, one of objects each (every tenth a
// second one), 5% cancelled; customer, list and state texts as the editor
// writes them: "Kunde " and the name of one of Customers customers.
void PopulateReservations(const QString &path, int reservations, int objects);

// Venue 1 "Saal" (active) with the objects 1 to objects ("Tisch <n>") that
// the reservations use, in sort order.
void AddVenue(const QString &path, int objects);

// The search index as the program builds it (FTS5 trigrams of the texts,
// lower() as the fold, and the persons numbers' lookup), by hand-written
// SQLite calls in one transaction, on a file without it.
void RawIndexBuild(const QString &path);

// A raw search statement run with ?1 the MATCH text of the folded term (one
// phrase) and ?2 the term's LIKE pattern ("%term%"), every value of every
// row read: the first column's values.
std::vector<qint64> RawSearch(sqlite3_stmt *st, const QString &foldedTerm, const QString &term);

// How long the work took, in milliseconds (the steady clock).
double MsOf(const std::function<void()> &work);
// Milliseconds from since to now (the steady clock).
double MsSince(std::chrono::steady_clock::time_point since);

struct Spread
{
    double median = 0;
    double mean = 0;
    double p95 = 0;
    double max = 0;
};

// The spread of the samples, in their unit; all 0 for none.
Spread SpreadOf(std::vector<double> samples);
// The median of the samples; -1 (no figure) for none.
double Median(std::vector<double> samples);
// The median of the ratios of the pairs a[i] / b[i].
double MedianRatio(const std::vector<double> &a, const std::vector<double> &b);

// One line of the results table that scripts/bench.sh gathers into
// bench/RESULTS.md: "RESULT|measure|reservations|program ms|raw ms|target".
// A raw time below 0 means no raw SQLite side; the ratio is worked out here
// unless given (the median of alternating pairs' ratios, to two places).
void Result(const char *measure, int reservations, double programMs, double rawMs, const char *target,
            double ratio = -1);

// The machine's load average over the last minute (/proc/loadavg); -1 when
// it can't be read. Printed beside figures taken on a shared machine.
double LoadAverage();
// A measure's name with the machine's load beside it: "<measure> [load 1.2]".
QByteArray AtLoad(const char *measure, double load);

// The process's peak resident memory so far (VmHWM), in MB.
double PeakMemoryMB();
// A running child's peak resident memory so far (VmHWM), in MB; 0 when it
// can't be read (the child ended).
double PeakMemoryMB(pid_t pid);
// Fields of /proc/<pid>/status ("VmHWM", "RssAnon", ...) in MB, in the order
// asked; -1 for one that can't be read.
std::vector<double> StatusMB(pid_t pid, std::initializer_list<const char *> fields);
// One field of this process's status in MB; -1 when it can't be read.
double StatusMB(const char *field);

} // namespace benchdb
