#pragma once
// One wait through a whole allowance for a file another process holds
// alone, as the benchmarks run it in processes of their own: the holder,
// and the waiter (the program's connection inside one action, or plain
// SQLite with its own busy time-out of the same length), which tells the
// lock requests it made (counted through SQLite's system call seam, the
// turns' own among them) and its processor time.
#include "bench/core/benchdb.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/lockrequests.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <time.h>

namespace benchwait {

constexpr int kAllowanceMs = vlt::db::ActionDeadline::DefaultBoundMs;

// The thread's processor time to the nanosecond (the scheduler's own count;
// getrusage's user and system split is sampled at ticks).
inline double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// --hold <file>: takes the file alone, says "held" and keeps it until its
// input ends.
inline int HoldFile(const QString &file)
{
    sqlite3 *db = nullptr;
    benchdb::Check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db,
                   "open");
    benchdb::Exec(db, "BEGIN EXCLUSIVE");
    std::printf("held\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    benchdb::Exec(db, "ROLLBACK");
    sqlite3_close(db);
    return 0;
}

// --wait program|sqlite <file>: opens the file, says "ready", and at a line
// on its input counts the rows of table once, through a whole allowance.
// Prints "waited <lock requests> <processor ms> <ms> <1 when it ended
// busy>".
inline int WaitForFile(bool program, const QString &file, const char *table)
{
    using Clock = std::chrono::steady_clock;
    std::shared_ptr<vlt::db::Connection> conn;
    sqlite3 *db = nullptr;
    if (program) {
        conn = vlt::db::Connection::Open(file, kAllowanceMs);
    } else {
        benchdb::Check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                       db, "open");
        sqlite3_busy_timeout(db, kAllowanceMs);
        benchdb::Exec(db, "SELECT Count(*) FROM sqlite_master");
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    const QByteArray count = QByteArray("SELECT Count(*) FROM ") + table;
    bool busy = false;
    const vlt::db::LockRequestCounter counter;
    const double cpu = ThreadCpuMs();
    const auto t0 = Clock::now();
    if (program) {
        const vlt::db::ActionDeadline action;
        try {
            conn->OpenRecordset(QString::fromLatin1(count))->Field(0);
        } catch (const vlt::db::DbError &e) {
            busy = (e.code() & 0xff) == SQLITE_BUSY;
        }
    } else {
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(db, count.constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(st);
        busy = (rc & 0xff) == SQLITE_BUSY;
        sqlite3_finalize(st);
    }
    const double waitedMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const double cpuMs = ThreadCpuMs() - cpu;
    std::printf("waited %lld %.3f %.1f %d\n", counter.Counting() ? counter.Count() : -1LL, cpuMs, waitedMs,
                busy ? 1 : 0);
    std::fflush(stdout);
    if (conn)
        conn->Close();
    sqlite3_close(db);
    return 0;
}

// The holder's or the waiter's part where the arguments ask for one
// (--hold <file>, --wait program|sqlite <file>), the waiter counting the
// rows of table: its exit code; none for the benchmark's own run.
inline std::optional<int> ChildPart(const QStringList &args, const char *table)
{
    if (args.size() == 3 && args[1] == QLatin1String("--hold"))
        return HoldFile(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("--wait"))
        return WaitForFile(args[2] == QLatin1String("program"), args[3], table);
    return std::nullopt;
}

} // namespace benchwait
