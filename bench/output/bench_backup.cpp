// Backup and restore of a large database: the backup file written from
// database A, then read, checked and applied to database B in one
// transaction. Prints the time of each and the file's size, beside raw
// SQLite reading every value of the file (the backup's reading) and copying
// every row into an empty database (the restore's writing).
//
//   bench_backup [reservations] [customers]     (defaults 100000 and 20000)

#include "bench/core/benchdb.h"
#include "output/backup/backupfile.h"
#include "output/backup/restore.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using benchdb::Check;
using benchdb::Exec;
using benchdb::NewDatabase;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The processor time this thread has used: on a busy machine the wall clock
// counts other programs' turns too.
double CpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Customers with addresses and comments over two lines; reservations of 2
// hours, one object each, with the display texts the editor writes.
void Populate(const QString &path, int reservations, int customers)
{
    sqlite3 *db = NewDatabase(path);
    Exec(db, "BEGIN");
    Exec(db, "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10)");
    for (int o = 1; o <= 50; ++o) {
        const QByteArray sql = "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                               "Persons, Sort) VALUES ("
                               + QByteArray::number(o) + ", 1, 'Tisch " + QByteArray::number(o) + "', 1, 4, "
                               + QByteArray::number(o * 10) + ")";
        Exec(db, sql.constData());
    }
    const double created = vlt::MakeSerial(2024, 5, 3, 10, 15, 0);
    sqlite3_stmt *st = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Address, ZIP, "
                             "City, Phone, Email, Country, Comments, GroupFX, Created, MutDate, MutUser) VALUES "
                             "(?1, 1, ?2, 'Anna', ?3, '8000', 'Zürich', '+41 44 123 45 67', ?4, 'Schweiz', "
                             "?5, 0, ?6, ?6, 'System')",
                             -1, &st, nullptr),
          db, "prepare clients");
    for (int c = 1; c <= customers; ++c) {
        const QByteArray name = "Müller " + QByteArray::number(c);
        const QByteArray address = "Hauptstrasse " + QByteArray::number(c % 300) + "\r\n8000 Zürich";
        const QByteArray mail = "kunde" + QByteArray::number(c) + "@example.org";
        const QByteArray comment = "Mag \"Fenster\"\r\nStammgast seit " + QByteArray::number(2000 + c % 24);
        sqlite3_bind_int(st, 1, c);
        sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, address.constData(), int(address.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, mail.constData(), int(mail.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, comment.constData(), int(comment.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 6, created);
        Check(sqlite3_step(st), db, "client");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);

    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, ListDate, "
                             "ListClient, LastName, Persons, ListPersons, ObjectsCount, ListReserved, "
                             "ReservedLetter, RepParentID, Recurrency, Repetitions, RepModified, ListRepeats, State, "
                             "ListState, Prefs, Active, Created, MutDate, MutUser) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                             "?7, 4, 4, 1, ?8, ?8, 0, 1, 0, 0, '', 2, 'Bestätigt', 'Vegan', 1, ?9, ?9, 'Anna')",
                             -1, &st, nullptr),
          db, "prepare reservations");
    sqlite3_stmt *obj = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (?1, ?2)", -1,
                             &obj, nullptr),
          db, "prepare objects");
    const double firstDay = vlt::MakeSerial(2024, 1, 1);
    for (int r = 1; r <= reservations; ++r) {
        const int client = 1 + r % customers;
        const double begin = firstDay + r / 40 + (10 + r % 12) / 24.0;
        const QByteArray listDate = vlt::VLocale::ShortDate(begin).toUtf8() + " 18:00 - 20:00";
        const QByteArray listClient = "Müller " + QByteArray::number(client) + " Anna";
        const QByteArray reserved = "Tisch " + QByteArray::number(1 + r % 50);
        sqlite3_bind_int(st, 1, r);
        sqlite3_bind_int(st, 2, client);
        sqlite3_bind_double(st, 3, begin);
        sqlite3_bind_double(st, 4, begin + 2 / 24.0);
        sqlite3_bind_text(st, 5, listDate.constData(), int(listDate.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, listClient.constData(), int(listClient.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, listClient.constData(), 10, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, reserved.constData(), int(reserved.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 9, created);
        Check(sqlite3_step(st), db, "reservation");
        sqlite3_reset(st);
        sqlite3_bind_int(obj, 1, 1 + r % 50);
        sqlite3_bind_int(obj, 2, r);
        Check(sqlite3_step(obj), db, "object");
        sqlite3_reset(obj);
    }
    sqlite3_finalize(st);
    sqlite3_finalize(obj);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// The tables of a database file, by name.
std::vector<QByteArray> Tables(sqlite3 *db)
{
    std::vector<QByteArray> names;
    sqlite3_stmt *st = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'", -1,
                             &st, nullptr),
          db, "tables");
    while (sqlite3_step(st) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

// Raw SQLite's share of a backup: every value of every table read as text.
double RawReadAll(const QString &path)
{
    sqlite3 *db = nullptr;
    Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    const auto start = Clock::now();
    long bytes = 0;
    for (const QByteArray &table : Tables(db)) {
        sqlite3_stmt *st = nullptr;
        Check(sqlite3_prepare_v2(db, ("SELECT * FROM " + table).constData(), -1, &st, nullptr), db, "select");
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                sqlite3_column_text(st, c);
                bytes += sqlite3_column_bytes(st, c);
            }
        sqlite3_finalize(st);
    }
    const double seconds = Seconds(start);
    sqlite3_close(db);
    return bytes > 0 ? seconds : 0.0;
}

// Raw SQLite's share of a restore: every row of every table copied into an
// empty database of the same schema in one transaction.
double RawCopyAll(const QString &from, const QString &to)
{
    sqlite3 *db = NewDatabase(to);
    Exec(db, "PRAGMA synchronous=FULL");
    const auto start = Clock::now();
    const QByteArray attach = "ATTACH " + vlt::db::SqlText(from).toUtf8() + " AS src";
    Exec(db, attach.constData());
    Exec(db, "BEGIN");
    for (const QByteArray &table : Tables(db)) {
        Exec(db, ("DELETE FROM main." + table).constData());
        Exec(db, ("INSERT INTO main." + table + " SELECT * FROM src." + table).constData());
    }
    Exec(db, "COMMIT");
    const double seconds = Seconds(start);
    sqlite3_close(db);
    return seconds;
}

int CountRows(vlt::db::Connection &conn, const char *table)
{
    const auto rs = conn.OpenRecordset(QStringLiteral("SELECT Count(*) AS n FROM ") + QLatin1String(table));
    return int(rs->Field(0).toInteger());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reservations = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int customers = argc > 2 ? std::atoi(argv[2]) : 20000;
    vlt::VLocale::Pin(QStringLiteral("de_DE"));

    QTemporaryDir dir;
    const QString pathA = dir.filePath(QStringLiteral("a.mdb"));
    const QString pathB = dir.filePath(QStringLiteral("b.mdb"));
    const QString backup = dir.filePath(QStringLiteral("bench.bak"));
    Populate(pathA, reservations, customers);
    sqlite3_close(NewDatabase(pathB));

    const auto a = vlt::db::Connection::Open(pathA);
    auto start = Clock::now();
    double cpu = CpuSeconds();
    QString error;
    if (!vlt::WriteBackupFile(*a, backup, &error)) {
        std::fprintf(stderr, "backup failed: %s\n", qPrintable(error));
        return 1;
    }
    const double backupSeconds = Seconds(start);
    const double backupCpu = CpuSeconds() - cpu;

    const auto b = vlt::db::Connection::Open(pathB);
    start = Clock::now();
    cpu = CpuSeconds();
    double readSeconds = 0.0;
    double readCpu = 0.0;
    try {
        const vlt::BackupContent content = vlt::ReadBackupFile(backup);
        readSeconds = Seconds(start);
        readCpu = CpuSeconds() - cpu;
        vlt::ApplyBackup(*b, content);
    } catch (const vlt::BackupError &e) {
        std::fprintf(stderr, "restore failed: %s\n", qPrintable(e.message()));
        return 1;
    }
    const double restoreSeconds = Seconds(start);
    const double restoreCpu = CpuSeconds() - cpu;

    const double rawRead = RawReadAll(pathA);
    const double rawCopy = RawCopyAll(pathA, dir.filePath(QStringLiteral("c.mdb")));

    std::printf("reservations %d, customers %d, file %.1f MB\n", CountRows(*b, "tbl_Reservations"),
                CountRows(*b, "tbl_Clients"), double(QFileInfo(backup).size()) / 1e6);
    std::printf("backup   %.2f s (processor %.2f s)   raw SQLite reading every value %.2f s\n", backupSeconds,
                backupCpu, rawRead);
    std::printf("restore  %.2f s (processor %.2f s; reading and checking %.2f s, processor %.2f s)   raw SQLite "
                "copying every row %.2f s\n",
                restoreSeconds, restoreCpu, readSeconds, readCpu, rawCopy);
    benchdb::Result("backup", reservations, backupSeconds * 1000, rawRead * 1000, "< 2000 ms");
    benchdb::Result("restore", reservations, restoreSeconds * 1000, rawCopy * 1000, "< 3000 ms");
    // On a shared machine the wall clock counts other programs' turns too.
    benchdb::Result("backup, processor time", reservations, backupCpu * 1000, -1, "< 2000 ms");
    benchdb::Result("restore, processor time", reservations, restoreCpu * 1000, -1, "< 3000 ms");
    return 0;
}
