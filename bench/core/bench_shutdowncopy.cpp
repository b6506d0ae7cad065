// The shutdown's copy of the database and the bound of one action's waits.
//
// The copy "data_bak.mdb" is written under a name of its own and read back by
// SQLite's quick check before it replaces the last sound copy; the check's
// time grows with the file. This measures, on a new file of that many
// reservations each run, the copy of the file, the quick check through the
// program's database layer and as raw SQLite (alternating), and peak memory.
// Then one action of three statements while another connection holds the
// write lock: with the action's bound (5 s) it waits 5 s in all, where each
// statement's own time-out alone (5 s each) made it 15 s.
//
//   bench_shutdowncopy [reservations] [runs]     (defaults 1000000 and 3)

#include "bench/core/benchdb.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

void RawQuickCheck(const QString &path)
{
    sqlite3 *db = nullptr;
    benchdb::Check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt *st = nullptr;
    benchdb::Check(sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr), db, "prepare");
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW || qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") != 0) {
        std::fprintf(stderr, "raw quick check: not ok\n");
        std::exit(1);
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Statements that each fail as busy, in one action or each on its own.
double LockedActionMs(const QString &path, int statements, bool oneAction)
{
    auto conn = vlt::db::Connection::Open(path, 5000);
    auto holder = vlt::db::Connection::Open(path);
    holder->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    const double ms = benchdb::MsOf([&] {
        std::optional<vlt::db::ActionDeadline> action;
        if (oneAction)
            action.emplace();
        for (int i = 0; i < statements; ++i) {
            try {
                conn->Execute(QStringLiteral("UPDATE tbl_Settings SET HideWizard=HideWizard"));
            } catch (const std::exception &) {
                // Busy, as expected.
            }
        }
    });
    holder->Execute(QStringLiteral("ROLLBACK"));
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int reservations = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    std::vector<double> copyMs;
    std::vector<double> programMs;
    std::vector<double> rawMs;
    qint64 bytes = 0;
    for (int run = 0; run < runs; ++run) {
        // A new file every run: nothing is served from an earlier run's pages
        // but what the system's file cache keeps, as at a real shutdown.
        const QString path = dir.filePath(QStringLiteral("data%1.mdb").arg(run));
        const QString copy = dir.filePath(QStringLiteral("data%1_bak.mdb.part").arg(run));
        benchdb::PopulateReservations(path, reservations, 200);
        bytes = QFile(path).size();
        copyMs.push_back(benchdb::MsOf([&] { QFile::copy(path, copy); }));
        // Alternating, so a busy machine slows both alike.
        const auto program = [&] {
            auto conn = vlt::db::Connection::Open(copy);
            conn->QuickCheck();
            conn->Close();
        };
        if (run % 2 == 0) {
            programMs.push_back(benchdb::MsOf(program));
            rawMs.push_back(benchdb::MsOf([&] { RawQuickCheck(copy); }));
        } else {
            rawMs.push_back(benchdb::MsOf([&] { RawQuickCheck(copy); }));
            programMs.push_back(benchdb::MsOf(program));
        }
        QFile::remove(path);
        QFile::remove(copy);
    }
    const double copy = benchdb::SpreadOf(copyMs).median;
    const double program = benchdb::SpreadOf(programMs).median;
    const double raw = benchdb::SpreadOf(rawMs).median;
    std::printf("file of %d reservations: %.1f MB\n", reservations, double(bytes) / 1048576.0);
    std::printf("copy %.1f ms, quick check %.1f ms (raw %.1f ms), median of %d new files\n", copy, program, raw,
                runs);
    benchdb::Result("shutdown copy: copy of the file under its own name", reservations, copy, -1, "-");
    benchdb::Result("shutdown copy: quick check of the copy", reservations, program, raw,
                    "< 2000 ms, else checked at the next start");
    benchdb::Result("peak memory after the shutdown copy, MB", reservations, benchdb::PeakMemoryMB(), -1, "-");

    // The bound of one action, on a small file: only the waits count.
    const QString small = dir.filePath(QStringLiteral("locked.mdb"));
    benchdb::PopulateReservations(small, 1000, 10);
    const double bounded = LockedActionMs(small, 3, true);
    const double perStatement = LockedActionMs(small, 3, false);
    std::printf("3 statements under another's write lock: %.0f ms in one action, %.0f ms each on its own\n", bounded,
                perStatement);
    benchdb::Result("one action of 3 statements under another's write lock, waited in all (bound 5 s)", 1000,
                    bounded, perStatement, "about 5000 ms; raw = each statement waiting 5 s on its own");
    return 0;
}
