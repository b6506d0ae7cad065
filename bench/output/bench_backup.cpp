// Backup and restore of a large database, beside the sqlite3 tool doing the
// same in the same run: the backup file written from database A beside
// "sqlite3 A .dump"; the file read, checked and applied to a new database in
// one transaction beside "sqlite3 new .read" of that dump; the shutdown's
// compaction of the restored file (half of its reservations deleted) beside
// "sqlite3 file 'VACUUM INTO ...'". Each in turn with its raw side, rounds
// times; every restore and read into a new file. Beside each time: the peak
// of anonymous memory (RssAnon, sampled every 2 ms: the program's own, without
// the file pages SQLite maps) and the peak resident set (VmHWM, which counts
// the database's page cache and mapped pages too); and the process's
// anonymous memory before a backup and after the restore that follows it.
//
//   bench_backup [reservations] [customers] [rounds]     (defaults 100000, 20000 and 2)

#include "bench/core/benchdb.h"
#include "output/backup/backupfile.h"
#include "output/backup/restore.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "platform/base/heapreturn.h"
#include "platform/base/progpath.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

extern char **environ;

namespace {

using benchdb::Check;
using benchdb::Exec;
using benchdb::NewDatabase;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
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

// The peaks of a process's anonymous memory and resident set while it
// works, sampled (the resident set's own peak, VmHWM, as last seen: of a
// tool run through the shell, the one of the program the shell became).
class Peaks
{
public:
    explicit Peaks(pid_t pid) : m_pid(pid)
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const std::vector<double> v = benchdb::StatusMB(m_pid, {"RssAnon", "VmHWM"});
                if (v[0] > m_anon)
                    m_anon = v[0];
                if (v[1] > 0)
                    m_hwm = v[1];
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~Peaks() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    double Anon() const { return m_anon; }
    double Hwm() const { return m_hwm; }

private:
    pid_t m_pid;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_anon{0};
    std::atomic<double> m_hwm{0};
    std::thread m_thread;
};

struct Measured
{
    double seconds = 0;
    double anonMB = 0;   // peak RssAnon
    double hwmMB = 0;    // VmHWM
};

// Runs work in this process: its time and memory peaks.
template <typename Work>
Measured InProcess(Work work)
{
    // VmHWM from here on: the peaks of the steps before don't count.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    Measured m;
    Peaks peaks(getpid());
    const auto start = Clock::now();
    work();
    m.seconds = Seconds(start);
    peaks.Stop();
    m.anonMB = peaks.Anon();
    m.hwmMB = benchdb::StatusMB("VmHWM");
    return m;
}

// The sqlite3 tool with the page cache and memory map the program's
// connections have: the raw side in its best form.
const QString kTool = QStringLiteral("sqlite3 -cmd 'PRAGMA cache_size=-65536' -cmd 'PRAGMA mmap_size=268435456'");

// Runs the sqlite3 tool with its arguments (through the shell for a
// redirection): its time and memory peaks.
Measured Tool(const QString &command)
{
    // The pragmas print their values: not part of any output.
    const QByteArray line = "exec " + command.toUtf8() + " >/dev/null";
    const char *argv[] = {"/bin/sh", "-c", line.constData(), nullptr};
    Measured m;
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char **>(argv), environ) != 0) {
        std::fprintf(stderr, "can't run: %s\n", line.constData());
        std::exit(1);
    }
    Peaks peaks(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    m.seconds = Seconds(start);
    peaks.Stop();
    m.anonMB = peaks.Anon();
    m.hwmMB = peaks.Hwm();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", line.constData());
        std::exit(1);
    }
    return m;
}

QString Quoted(const QString &path)
{
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

int CountRows(vlt::db::Connection &conn, const char *table)
{
    const auto rs = conn.OpenRecordset(QStringLiteral("SELECT Count(*) AS n FROM ") + QLatin1String(table));
    return int(rs->Field(0).toInteger());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Series
{
    std::vector<double> seconds, anon, hwm;
    void Add(const Measured &m)
    {
        seconds.push_back(m.seconds);
        anon.push_back(m.anonMB);
        hwm.push_back(m.hwmMB);
    }
    double Max(const std::vector<double> &v) const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

void Print(const char *what, const Series &program, const Series &raw, const char *rawWhat)
{
    std::printf("%-10s %8.2f s  RssAnon %6.1f MB  VmHWM %6.1f MB   | %-22s %8.2f s  RssAnon %6.1f MB  VmHWM %6.1f MB"
                "   ratio %.2f\n",
                what, Median(program.seconds), program.Max(program.anon), program.Max(program.hwm), rawWhat,
                Median(raw.seconds), raw.Max(raw.anon), raw.Max(raw.hwm),
                Median(program.seconds) / Median(raw.seconds));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int reservations = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int customers = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2;
    vlt::VLocale::Pin(QStringLiteral("de_DE"));

    QTemporaryDir dir;
    const QString pathA = dir.filePath(QStringLiteral("a.mdb"));
    const QString backup = dir.filePath(QStringLiteral("bench.bak"));
    const QString dump = dir.filePath(QStringLiteral("dump.sql"));
    Populate(pathA, reservations, customers);
    // What populating left in the heap is not the backup's.
    vlt::ReturnFreedMemory();

    Series backupRuns, dumpRuns, restoreRuns, readRuns;
    std::vector<double> anonBefore, anonAfter, rssBefore, rssAfter;
    QString restored;
    for (int round = 0; round < rounds; ++round) {
        const QString target = dir.filePath(QStringLiteral("restored%1.mdb").arg(round));
        sqlite3_close(NewDatabase(target));
        // The raw side first on even rounds, the program first on odd ones.
        const bool rawFirst = round % 2 == 0;
        const auto dumpOnce = [&] {
            QFile::remove(dump);
            dumpRuns.Add(Tool(kTool + QStringLiteral(" %1 '.output %2' .dump").arg(Quoted(pathA), dump)));
        };
        const auto readOnce = [&] {
            const QString raw = dir.filePath(QStringLiteral("read%1.mdb").arg(round));
            readRuns.Add(Tool(kTool + QStringLiteral(" %1 '.read %2'").arg(Quoted(raw), dump)));
            QFile::remove(raw);
        };
        if (rawFirst)
            dumpOnce();
        {
            const auto a = vlt::db::Connection::Open(pathA);
            const auto b = vlt::db::Connection::Open(target);
            anonBefore.push_back(benchdb::StatusMB("RssAnon"));
            rssBefore.push_back(benchdb::StatusMB("VmRSS"));
            QFile::remove(backup);
            backupRuns.Add(InProcess([&] {
                QString error;
                if (!vlt::WriteBackupFile(*a, backup, &error)) {
                    std::fprintf(stderr, "backup failed: %s\n", qPrintable(error));
                    std::exit(1);
                }
            }));
            if (!rawFirst)
                dumpOnce();
            if (rawFirst)
                readOnce();
            restoreRuns.Add(InProcess([&] {
                try {
                    vlt::ApplyBackup(*b, vlt::ReadBackupFile(backup));
                } catch (const vlt::BackupError &e) {
                    std::fprintf(stderr, "restore failed: %s\n", qPrintable(e.message()));
                    std::exit(1);
                }
            }));
            anonAfter.push_back(benchdb::StatusMB("RssAnon"));
            rssAfter.push_back(benchdb::StatusMB("VmRSS"));
            if (round == 0)
                std::printf("reservations %d, customers %d; backup file %.1f MB, dump %.1f MB\n",
                            CountRows(*b, "tbl_Reservations"), CountRows(*b, "tbl_Clients"),
                            double(QFileInfo(backup).size()) / 1e6, double(QFileInfo(dump).size()) / 1e6);
        }
        if (!rawFirst)
            readOnce();
        if (!restored.isEmpty())
            QFile::remove(restored);
        restored = target;
    }
    Print("backup", backupRuns, dumpRuns, "sqlite3 .dump");
    Print("restore", restoreRuns, readRuns, "sqlite3 .read");
    std::printf("anonymous memory before a backup and after the restore that follows it:");
    for (size_t i = 0; i < anonBefore.size(); ++i)
        std::printf(" %.1f -> %.1f MB (VmRSS %.1f -> %.1f MB)", anonBefore[i], anonAfter[i], rssBefore[i], rssAfter[i]);
    std::printf("\n");

    // The shutdown's compaction of the restored file, made due by deleting
    // the later half of its reservations, beside the tool's VACUUM INTO.
    const QString folder = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(folder + QStringLiteral("/Data"));
    const QString program = folder + QStringLiteral("/Data/data.mdb");
    QFile::rename(restored, program);
    {
        const auto c = vlt::db::Connection::Open(program);
        const QString half = QString::number(reservations / 2);
        c->Execute(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX > ") + half);
        c->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE ReservationID > ") + half);
    }
    const Measured vacuum = Tool(kTool + QStringLiteral(" %1 \"VACUUM INTO '%2'\"")
                                     .arg(Quoted(program), dir.filePath(QStringLiteral("vacuumed.mdb"))));
    vlt::SetProgramFolder(folder);
    vlt::G().SettingsFilePath = folder + QStringLiteral("/Data/vorlanta.ini");
    bool compacted = false;
    const Measured compaction = InProcess([&] {
        if (!vlt::OpenDatabase())
            return;
        vlt::G().DbConnection->Close();
        vlt::G().DbConnection.reset();
        compacted = vlt::CompactDatabase(program);
    });
    if (!compacted) {
        std::fprintf(stderr, "the compaction failed\n");
        return 1;
    }
    std::printf("%-10s %8.2f s  RssAnon %6.1f MB  VmHWM %6.1f MB   | %-22s %8.2f s  RssAnon %6.1f MB  VmHWM %6.1f MB"
                "   ratio %.2f\n",
                "compaction", compaction.seconds, compaction.anonMB, compaction.hwmMB, "sqlite3 VACUUM INTO",
                vacuum.seconds, vacuum.anonMB, vacuum.hwmMB, compaction.seconds / vacuum.seconds);

    benchdb::Result("backup (time beside sqlite3 .dump)", reservations, Median(backupRuns.seconds) * 1000,
                    Median(dumpRuns.seconds) * 1000, "<= 1.2x");
    benchdb::Result("restore (time beside sqlite3 .read of the dump)", reservations,
                    Median(restoreRuns.seconds) * 1000, Median(readRuns.seconds) * 1000, "<= 1.5x");
    // Memory rows: the figures are MB, not ms.
    benchdb::Result("backup: peak anonymous memory (RssAnon), MB", reservations, backupRuns.Max(backupRuns.anon),
                    dumpRuns.Max(dumpRuns.anon), "< 100 MB");
    benchdb::Result("backup: peak resident set (VmHWM), MB", reservations, backupRuns.Max(backupRuns.hwm),
                    dumpRuns.Max(dumpRuns.hwm), "-");
    benchdb::Result("restore: peak anonymous memory (RssAnon), MB", reservations, restoreRuns.Max(restoreRuns.anon),
                    readRuns.Max(readRuns.anon), "< 150 MB");
    benchdb::Result("restore: peak resident set (VmHWM), MB", reservations, restoreRuns.Max(restoreRuns.hwm),
                    readRuns.Max(readRuns.hwm), "-");
    benchdb::Result("anonymous memory after a backup and a restore, MB more than before", reservations,
                    Median([&] {
                        std::vector<double> grown;
                        for (size_t i = 0; i < anonBefore.size(); ++i)
                            grown.push_back(anonAfter[i] - anonBefore[i]);
                        return grown;
                    }()),
                    -1, "< 30 MB");
    benchdb::Result("compaction: peak anonymous memory (RssAnon), MB", reservations, compaction.anonMB, vacuum.anonMB,
                    "-");
    benchdb::Result("compaction: peak resident set (VmHWM), MB", reservations, compaction.hwmMB, vacuum.hwmMB, "-");
    benchdb::Result("shutdown compaction with its checks and copy (beside VACUUM INTO)", reservations,
                    compaction.seconds * 1000, vacuum.seconds * 1000, "-");
    return 0;
}
