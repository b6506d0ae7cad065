// The first start on a file of the previous version and the quit on a large
// file, as the user meets them: the built program started on a copy of the
// program folder, timed from what it tells on standard error.
//
// Each run on a new file of that many reservations (200 objects), made as the
// previous version left it: started once (its administrator account made),
// but without the search index:
// 1. The first start builds the index once behind a window that shows its
//    progress: ms from the process's start to that window and to the main
//    window; the raw side builds the same index (FTS5, trigrams, lower() as
//    the fold) by hand-written SQLite calls on a copy of the file.
// 2. A later start on the same file (the start the progress window must not
//    come later than) and its quit at once, while the start's check of the
//    last quit's copy still runs: the shutdown copy (from the quit asked to
//    the database work done) beside a plain copy of the file written to the
//    disk (the program's copy must be there before it counts), and the rest
//    (from there to the end of the process).
// 3. The older half of the reservations deleted, so a compaction is due: a
//    start and its quit at once, the compaction beside the same work by
//    hand (VACUUM INTO, the quick check of its result, the copy of the file
//    as it was, on the disk), and the rest. That start finds the deleted
//    keys noted for the search index: ms to its first window (the progress
//    window of the index's catch-up) and to the main window, when the index
//    has taken them in and a search is fast again, beside the same catch-up
//    by hand-written SQLite calls on a copy and the later start of step 2
//    (the same start on the quiet file).
// 4. The first start of the delivered database, on a new copy of the
//    program folder each run: ms to the main window and whether a progress
//    window showed, beside a later start of the same file.
// Peak memory (VmHWM) of the program when its database work at the quit is
// done; the machine's load (1-minute average) beside the figures.
//
//   bench_startquit [reservations] [runs]     (defaults 1000000 and 1)
//
// The platform is the environment's (QT_QPA_PLATFORM; offscreen when unset).
#include "bench/core/benchdb.h"
#include "bench/startup/launch.h"
#include "core/app/programfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One start of the program to its end, quit at once after its main window
// showed: when each of its lines came (ms from the process's start), when it
// ended, and its peak memory when the shutdown's database work was done.
struct Run
{
    QHash<QByteArray, double> at;
    double ended = -1;
    double peakMB = -1;
    bool ok = false;

    double Between(const char *from, const char *to) const
    {
        return at.contains(from) && at.contains(to) ? at.value(to) - at.value(from) : -1;
    }
};

Run RunProgram(const QString &folder)
{
    static const QList<QByteArray> marks = {"start progress shown", "main window shown", "quit asked",
                                            "shutdown's database work done"};
    QProcess program;
    QElapsedTimer clock;
    clock.start();
    StartBuiltProgram(program, folder);
    QByteArray err;
    Run run;
    while (program.state() != QProcess::NotRunning && program.waitForReadyRead(600000)) {
        err += program.readAllStandardError();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        for (const QByteArray &mark : marks) {
            if (!run.at.contains(mark) && err.contains("vorlanta: " + mark)) {
                run.at.insert(mark, now);
                if (mark == "shutdown's database work done")
                    run.peakMB = benchdb::PeakMemoryMB(pid_t(program.processId()));
            }
        }
    }
    program.waitForFinished(600000);
    run.ended = double(clock.nsecsElapsed()) / 1e6;
    err += program.readAllStandardError();
    run.ok = program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0
             && run.at.contains("shutdown's database work done");
    if (!run.ok)
        std::fprintf(stderr, "the run failed:\n%s\n", err.constData());
    return run;
}

// The search index and what keeps it up to date dropped, as a file of the
// previous version is.
void WithoutSearchIndex(const QString &path)
{
    sqlite3 *db = nullptr;
    benchdb::Check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    for (const char *sql : {"DROP TRIGGER IF EXISTS tr_ReservationsSearch_Insert",
                            "DROP TRIGGER IF EXISTS tr_ReservationsSearch_Update",
                            "DROP TRIGGER IF EXISTS tr_ReservationsSearch_Rekey",
                            "DROP TRIGGER IF EXISTS tr_ReservationsSearch_Delete",
                            "DROP TABLE IF EXISTS tbl_ReservationsSearch", "DROP TABLE IF EXISTS tbl_ReservationsSearchPending",
                            "DROP TRIGGER IF EXISTS tr_ReservationsSearchPersons_Insert",
                            "DROP TRIGGER IF EXISTS tr_ReservationsSearchPersons_Update",
                            "DROP TRIGGER IF EXISTS tr_ReservationsSearchPersons_Rekey",
                            "DROP TRIGGER IF EXISTS tr_ReservationsSearchPersons_Delete",
                            "DROP TABLE IF EXISTS tbl_ReservationsSearchPersons",
                            "DROP INDEX IF EXISTS ix_Reservations_ListPersons", "VACUUM"})
        benchdb::Exec(db, sql);
    sqlite3_close(db);
}

void Sync(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
}

// The plain copy of the file, on the disk.
void RawCopy(const QString &from, const QString &to)
{
    std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString());
    Sync(to);
}

// The compaction's work by hand: VACUUM INTO, the quick check of what it
// wrote, the copy of the file as it was, both on the disk.
void RawCompaction(const QString &path, const QString &into, const QString &copy)
{
    sqlite3 *db = nullptr;
    benchdb::Check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    benchdb::Exec(db, ("VACUUM INTO '" + into.toUtf8() + "'").constData());
    sqlite3_close(db);
    benchdb::Check(sqlite3_open(into.toUtf8().constData(), &db), db, "open");
    benchdb::Exec(db, "PRAGMA quick_check");
    sqlite3_close(db);
    Sync(into);
    RawCopy(path, copy);
}

double FreeShare(const QString &path)
{
    sqlite3 *db = nullptr;
    benchdb::Check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    const auto count = [db](const char *pragma) {
        sqlite3_stmt *st = nullptr;
        benchdb::Check(sqlite3_prepare_v2(db, pragma, -1, &st, nullptr), db, pragma);
        const double value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
        sqlite3_finalize(st);
        return value;
    };
    const double share = count("PRAGMA freelist_count") / qMax(1.0, count("PRAGMA page_count"));
    sqlite3_close(db);
    return share;
}

using benchdb::Median;

// The search index's catch-up of the keys the deletes noted, by
// hand-written SQLite calls in one transaction.
// What a catch-up leaves: the search index's rows, the keys still noted,
// and the reservations.
QString IndexState(const QString &path)
{
    sqlite3 *db = nullptr;
    benchdb::Check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    QStringList counts;
    for (const char *sql : {"SELECT count(*) FROM tbl_ReservationsSearch",
                            "SELECT count(*) FROM tbl_ReservationsSearchPending", "SELECT count(*) FROM tbl_Reservations"}) {
        sqlite3_stmt *st = nullptr;
        benchdb::Check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, "prepare");
        counts << (sqlite3_step(st) == SQLITE_ROW ? QString::number(sqlite3_column_int64(st, 0)) : QStringLiteral("?"));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return QStringLiteral("%1 index rows, %2 keys noted, %3 reservations").arg(counts[0], counts[1], counts[2]);
}

void RawCatchUp(const QString &path)
{
    sqlite3 *db = nullptr;
    benchdb::Check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    benchdb::Exec(db, "BEGIN");
    benchdb::Exec(db, "DELETE FROM tbl_ReservationsSearch WHERE rowid IN "
                      "(SELECT ReservationID FROM tbl_ReservationsSearchPending)");
    benchdb::Exec(db, "INSERT INTO tbl_ReservationsSearch (rowid, ListClient, ListState, Prefs) SELECT "
                      "ReservationID, lower(ListClient), lower(ListState), lower(Prefs) FROM tbl_Reservations "
                      "WHERE ReservationID IN (SELECT ReservationID FROM tbl_ReservationsSearchPending)");
    benchdb::Exec(db, "DELETE FROM tbl_ReservationsSearchPending");
    benchdb::Exec(db, "COMMIT");
    sqlite3_close(db);
}

// Step 4: the first start of the delivered database, then a later one.
// False when a start failed.
bool DeliveredStarts(const QString &work, int runs)
{
    std::vector<double> first, later, loads;
    int windows = 0;
    for (int i = 0; i < runs; ++i) {
        const QString folder = QDir(work).filePath(QStringLiteral("delivered%1").arg(i));
        QString failed;
        if (!QDir().mkpath(folder) || !fixture::CopyProgramFolder(QStringLiteral(VLT_DIST_DIR), folder, &failed)) {
            std::fprintf(stderr, "can't copy the program folder: %s\n", qPrintable(failed));
            return false;
        }
        loads.push_back(benchdb::LoadAverage());
        const Run start = RunProgram(folder);
        const Run again = RunProgram(folder);
        if (!start.ok || !again.ok)
            return false;
        windows += start.at.contains("start progress shown") ? 1 : 0;
        first.push_back(start.at.value("main window shown", -1));
        later.push_back(again.at.value("main window shown", -1));
        QDir(folder).removeRecursively();
    }
    std::printf("delivered database: first start's main window %.0f ms, later start's %.0f ms (medians of %d); "
                "progress windows shown at first starts: %d\n",
                Median(first), Median(later), runs, windows);
    const double load = Median(loads);
    benchdb::Result(benchdb::AtLoad("first start of the delivered database: main window (no progress window)", load).constData(),
                    0, Median(first), -1, windows == 0 ? "no progress window: met" : "no progress window: MISSED");
    benchdb::Result(benchdb::AtLoad("later start of the delivered database: main window", load).constData(), 0, Median(later),
                    -1, "-");
    return windows == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int reservations = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? qMax(1, std::atoi(argv[2])) : 1;
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("program"));
    QString failed;
    if (!QDir().mkpath(folder) || !fixture::CopyProgramFolder(QStringLiteral(VLT_DIST_DIR), folder, &failed)) {
        std::fprintf(stderr, "can't copy the program folder: %s\n", qPrintable(failed));
        return 1;
    }
    const QString db = QDir(folder).filePath(QStringLiteral("Data/data.mdb"));
    const QString bak = QDir(folder).filePath(QStringLiteral("Data/data_bak.mdb"));
    const QString scratch = work.filePath(QStringLiteral("raw.mdb"));

    std::vector<double> toProgress, toMainFirst, toMainLater, indexRaw;
    std::vector<double> copyPart, copyRaw, copyRest, compactPart, compactRaw, compactRest, peaks;
    std::vector<double> deletedWindow, deletedMain, catchUpRaw, loads;
    for (int i = 0; i < runs; ++i) {
        for (const QString &old : QDir(QDir(folder).filePath(QStringLiteral("Data"))).entryList({"data*"}, QDir::Files))
            QFile::remove(QDir(folder).filePath(QStringLiteral("Data/")) + old);
        benchdb::PopulateReservations(db, reservations, 200);
        benchdb::AddVenue(db, 200);
        if (!RunProgram(folder).ok)
            return 1;
        WithoutSearchIndex(db);
        for (const QString &old : QDir(QDir(folder).filePath(QStringLiteral("Data"))).entryList({"data_*"}, QDir::Files))
            QFile::remove(QDir(folder).filePath(QStringLiteral("Data/")) + old);
        QFile::remove(scratch);
        QFile::copy(db, scratch);
        indexRaw.push_back(benchdb::MsOf([&] { benchdb::RawIndexBuild(scratch); }));
        QFile::remove(scratch);

        const Run first = RunProgram(folder);
        if (!first.ok)
            return 1;
        toProgress.push_back(first.at.value("start progress shown", -1));
        toMainFirst.push_back(first.at.value("main window shown", -1));

        // The last quit's copy waits to be checked: this start checks it
        // while its quit comes.
        const Run later = RunProgram(folder);
        if (!later.ok)
            return 1;
        toMainLater.push_back(later.at.value("main window shown", -1));
        copyPart.push_back(later.Between("quit asked", "shutdown's database work done"));
        copyRest.push_back(later.ended - later.at.value("shutdown's database work done"));
        peaks.push_back(later.peakMB);
        QFile::remove(scratch);
        copyRaw.push_back(benchdb::MsOf([&] { RawCopy(db, scratch); }));
        QFile::remove(scratch);

        {
            sqlite3 *handle = nullptr;
            benchdb::Check(sqlite3_open(db.toUtf8().constData(), &handle), handle, "open");
            benchdb::Exec(handle, "DELETE FROM tbl_ResvObjects WHERE ReservationFX <= "
                                  "(SELECT Max(ReservationID) / 2 FROM tbl_Reservations)");
            benchdb::Exec(handle, "DELETE FROM tbl_Reservations WHERE ReservationID <= "
                                  "(SELECT Max(ReservationID) / 2 FROM tbl_Reservations)");
            sqlite3_close(handle);
        }
        std::printf("free pages after the older half of the reservations was deleted: %.0f %%\n", FreeShare(db) * 100);
        // The raw catch-up on a copy, kept to compare with the program's.
        const QString caught = work.filePath(QStringLiteral("raw_caught.mdb"));
        QFile::remove(caught);
        QFile::copy(db, caught);
        catchUpRaw.push_back(benchdb::MsOf([&] { RawCatchUp(caught); }));
        const qint64 before = QFileInfo(db).size();
        loads.push_back(benchdb::LoadAverage());
        const Run compacting = RunProgram(folder);
        if (!compacting.ok)
            return 1;
        deletedWindow.push_back(compacting.at.value("start progress shown", -1));
        deletedMain.push_back(compacting.at.value("main window shown", -1));
        std::printf("start after the older half was deleted: progress window %.0f ms, main window %.0f ms "
                    "(raw catch-up %.0f ms; load %.1f)\n",
                    deletedWindow.back(), deletedMain.back(), catchUpRaw.back(), loads.back());
        std::printf("file %.1f MB before the quit with compaction, %.1f MB after\n", before / 1048576.0,
                    QFileInfo(db).size() / 1048576.0);
        // Both caught up alike: nothing noted left, one index row per reservation.
        const QString raw = IndexState(caught), program = IndexState(db);
        QFile::remove(caught);
        if (raw != program) {
            std::fprintf(stderr, "the program's catch-up left %s, the raw one %s\n", qPrintable(program),
                         qPrintable(raw));
            return 1;
        }
        compactPart.push_back(compacting.Between("quit asked", "shutdown's database work done"));
        compactRest.push_back(compacting.ended - compacting.at.value("shutdown's database work done"));
        peaks.push_back(compacting.peakMB);
        QFile::remove(scratch);
        // The file as it was before the compaction: the quit's copy of it.
        const QString copied = work.filePath(QStringLiteral("raw_bak.mdb"));
        compactRaw.push_back(benchdb::MsOf([&] { RawCompaction(bak + QStringLiteral(".new"), scratch, copied); }));
        QFile::remove(scratch);
        QFile::remove(copied);
        std::printf("run %d: first start: progress window %.0f ms, main window %.0f ms (raw index build %.0f ms); "
                    "later start: main window %.0f ms; quit: copy %.0f ms (raw copy %.0f ms) + rest %.0f ms; "
                    "quit with compaction: %.0f ms (raw compaction %.0f ms) + rest %.0f ms\n",
                    i + 1, toProgress.back(), toMainFirst.back(), indexRaw.back(), toMainLater.back(),
                    copyPart.back(), copyRaw.back(), copyRest.back(), compactPart.back(), compactRaw.back(),
                    compactRest.back());
    }
    const double progress = Median(toProgress);
    const double normal = Median(toMainLater);
    benchdb::Result("first start of a previous version's file: its progress window shown", reservations, progress,
                    -1, "no later than a normal start's main window");
    benchdb::Result("first start of a previous version's file: main window (search index built, raw = the build alone)",
                    reservations, Median(toMainFirst), Median(indexRaw), "once");
    benchdb::Result("later start: main window (a normal start)", reservations, normal, -1, "-");
    benchdb::Result("quit, part 1: from the quit asked to the end of the shutdown copy (beside a plain copy of the file, synced)", reservations,
                    Median(copyPart), Median(copyRaw), "-");
    benchdb::Result("quit, part 2: the rest until the process ended (the check of the last copy was running)", reservations,
                    Median(copyRest), -1, "< 2000 ms");
    benchdb::Result("quit with compaction due, part 1: from the quit asked to the end of the compaction (beside VACUUM INTO, its check and the copy)", reservations,
                    Median(compactPart), Median(compactRaw), "-");
    benchdb::Result("quit with compaction due, part 2: the rest until the process ended", reservations,
                    Median(compactRest), -1, "< 2000 ms");
    benchdb::Result("program's peak memory at the quit, MB", reservations, Median(peaks), -1, "-");
    const double load = Median(loads);
    const double deleted = Median(deletedWindow);
    benchdb::Result(benchdb::AtLoad("start after the older half was deleted (its keys noted): first window, the catch-up's "
                           "progress window",
                           load)
                        .constData(),
                    reservations, deleted, -1, "no later than a normal start's main window");
    benchdb::Result(benchdb::AtLoad("start after the older half was deleted: main window, the index caught up and searchable "
                           "(raw = the catch-up alone by hand)",
                           load)
                        .constData(),
                    reservations, Median(deletedMain), Median(catchUpRaw), "-");
    const bool delivered = DeliveredStarts(work.path(), std::max(runs, 3));
    const bool met = progress >= 0 && progress <= normal && deleted >= 0 && deleted <= normal
                     && Median(copyRest) < 2000 && Median(compactRest) < 2000 && delivered;
    return met ? 0 : 2;
}
