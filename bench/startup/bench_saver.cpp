// Another workstation of this program saving back to back, in a process of
// its own: the program's own save (SaveReservation: the period test and the
// writes in one transaction, on a connection that waits and takes turns as
// the program's does), one reservation with its object per save, while it
// holds the program's shared lock file as a running program does. Each save
// is noted in the log file, one line each: "s" for a save that committed or
// "f" for one that failed, when it began and when it ended on the steady
// clock (ns, the system's monotonic clock, which the benchmark reads too).
// Ends when its input ends. With "rows" the saves are the bare rows instead
// (the reservation and its object inserted in one transaction of the
// program's database layer, which waits and takes turns as the program's):
// the shortest transactions a workstation makes, back to back. With
// "sync=<ms>" each of the file's syncs takes that much longer, as on a
// spinning disk or a share of a file server: the saver commits no more
// often than such a disk lets it, and holds its lock through the syncs of
// each commit, as a workstation there does (no pause between two saves).
//
//   bench_saver <database> <log file> [rows] [sync=<ms>]
#include "bench/core/benchdb.h"
#include "bench/startup/station.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/base/variant.h"
#include "reservations/store/reservationsave.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// The file layer of a slower disk: SQLite's own, each sync of a file
// followed by a wait, set as the default before the connection opens.
namespace slowdisk {

int s_syncMs = 0;
sqlite3_vfs *s_own = nullptr;
sqlite3_vfs s_slow;
// For each of the own layer's ways of a file, the same with the slow sync.
std::map<const sqlite3_io_methods *, std::unique_ptr<sqlite3_io_methods>> s_slowed;
std::map<const sqlite3_io_methods *, const sqlite3_io_methods *> s_ownOf;

int Sync(sqlite3_file *file, int flags)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(s_syncMs));
    return s_ownOf.at(file->pMethods)->xSync(file, flags);
}

int Open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = s_own->xOpen(s_own, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods)
        return rc;
    auto &slowed = s_slowed[file->pMethods];
    if (!slowed) {
        slowed = std::make_unique<sqlite3_io_methods>(*file->pMethods);
        slowed->xSync = Sync;
        s_ownOf[slowed.get()] = file->pMethods;
    }
    file->pMethods = slowed.get();
    return rc;
}

void Use(int syncMs)
{
    s_syncMs = syncMs;
    s_own = sqlite3_vfs_find(nullptr);
    s_slow = *s_own;
    s_slow.zName = "slowdisk";
    s_slow.xOpen = Open;
    sqlite3_vfs_register(&s_slow, 1);
}

} // namespace slowdisk

vlt::SaveResult SaveRows(vlt::db::Connection &conn, const vlt::ReservationInput &save)
{
    vlt::SaveResult result;
    try {
        vlt::db::TransactionScope scope(conn);
        const qint64 id = conn.OpenRecordset(QStringLiteral("SELECT Max(ReservationID) FROM tbl_Reservations"))
                              ->Field(0)
                              .toInteger()
                          + 1;
        conn.PrepareStatement(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, "
                                             "ListClient, Persons, Active, RepParentID, Recurrency) VALUES (?, ?, ?, "
                                             "?, 2, 1, 0, 1)"))
            ->Execute({vlt::Variant(id), vlt::Variant(save.BeginDate), vlt::Variant(save.EndDate),
                       vlt::Variant(save.ListClient)});
        conn.PrepareStatement(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (?, ?)"))
            ->Execute({vlt::Variant(save.ObjectIDs.toInt()), vlt::Variant(id)});
        scope.Commit();
        result.outcome = vlt::SaveOutcome::Saved;
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3 || argc > 5)
        return 1;
    bool bareRows = false;
    for (int i = 3; i < argc; ++i) {
        const QByteArray option(argv[i]);
        if (option == "rows")
            bareRows = true;
        else if (option.startsWith("sync="))
            slowdisk::Use(option.mid(5).toInt());
        else
            return 1;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    std::FILE *log = std::fopen(argv[2], "w");
    if (!log)
        return 1;
    const int lock = benchstation::Open(path, QStringLiteral("Nebenher"));
    vlt::GlobalState &g = vlt::G();
    g.DbConnection->Execute(QStringLiteral("INSERT OR IGNORE INTO tbl_Clients (ClientID, SalutationFX, LastName, "
                                           "Phone) VALUES (1, 2, 'Berg', '030')"));
    std::atomic<bool> stop{false};
    std::thread input([&stop] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        stop = true;
    });
    std::printf("saving\n");
    std::fflush(stdout);
    bool toldFailure = false;
    // Slots from a place of their own: a saver on a file an earlier saver
    // wrote to finds most of them free.
    const int first = int(std::chrono::steady_clock::now().time_since_epoch().count() / 1000 % (200 * benchdb::Days));
    for (int i = first; !stop; ++i) {
        // 05:00 to 06:00, before every stored reservation of the day: free.
        const double day = benchdb::FirstDay + (i / 200) % benchdb::Days;
        vlt::ReservationInput save =
            benchstation::EarlySave(day, QString::number(1 + i % 200), QStringLiteral("Kunde Nebenher"));
        const auto ns = [] {
            return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
        };
        const long long begun = ns();
        vlt::SaveResult result;
        {
            // One click's allowance, as the editor's save has.
            const vlt::db::ActionDeadline action;
            if (bareRows)
                result = SaveRows(*g.DbConnection, save);
            else
                result = vlt::SaveReservation(save);
        }
        // A slot an earlier saver took: the next one.
        if (result.outcome == vlt::SaveOutcome::NotFree)
            continue;
        if (result.outcome != vlt::SaveOutcome::Saved && !toldFailure) {
            toldFailure = true;
            std::fprintf(stderr, "bench_saver: a save failed (%d): %s\n", int(result.outcome),
                         qPrintable(result.error));
        }
        std::fprintf(log, "%c %lld %lld\n", result.outcome == vlt::SaveOutcome::Saved ? 's' : 'f', begun, ns());
        std::fflush(log);
    }
    input.join();
    g.DbConnection->Close();
    std::fclose(log);
    if (lock >= 0)
        ::close(lock);
    return 0;
}
