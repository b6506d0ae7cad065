// The search index's later build as a colleague meets it: the built program,
// started from its program folder on a file of an earlier version (no
// index), builds at its start what its parts find room for (they wait for
// no lock) and the rest at its quiet moments, while another workstation
// (bench_saver, another process) saves reservations non-stop through the
// program's own save, one reservation with its object per transaction:
// - synced: on a disk whose every sync takes 8 ms more (bench_saver
//   sync=8, as a spinning disk or a file server's share), each commit
//   holding the lock through its syncs, 20 to 40 commits a second and no
//   pause between two saves;
// - fastest: on the machine's own disk, back to back.
// Each at rest and with a processor load of twice the cores (busy processes
// beside everything). Each build runs on a new copy of the file, timed from
// the program's launch to the index whole (the file read by the benchmark
// every 200 ms), beside the saves to the same file and beside the same
// saves to a copy of it (their disk and processor work alone, no lock
// shared). The saver's side while the build ran: its longest save (from
// its begin to its commit), its median, its refused saves and its commits a
// second; the program's and the saver's peak memory. A program folder of an
// earlier build is the control, run the same way. Then the same build on the
// quiet file, beside raw SQLite's build of the same index on a new copy of
// it, and a search on the file the program left: through the index against
// raw SQLite's best form (the same index as a list of keys, the same LIKE),
// each checked to find the same rows as the program's search without the
// index and as raw SQLite's search on its own build.
//
//   bench_indexbuild [reservations] [runs] [control folder] [loads] [savers] [cap s]
//
// Defaults: 1000000 reservations, 1 run, no control, loads "both" (or
// "rest", "busy"), savers "both" (or "synced", "fastest"), a build not whole
// after 600 s is given up (and its progress told). The program folder is
// the build's own as delivered. The platform is the environment's
// (QT_QPA_PLATFORM; offscreen when unset). The figures end with the
// machine's 1-minute load over each case.
#include "bench/core/benchdb.h"
#include "bench/startup/launch.h"
#include "bench/startup/saver.h"
#include "core/app/programfixture.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/searchindex.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSyncMs = 8;
constexpr int kPollMs = 200;

// How far the file's index is, in either version's form: the texts' index
// and the persons numbers' lookup (a table of their own, or the plain index
// of the version before) there, no table of a first key not built yet.
struct IndexSeen
{
    bool whole = false;
    qint64 from = 0;   // the lowest first key not built yet, 0 when none is known
};

IndexSeen ReadIndex(sqlite3 *db)
{
    IndexSeen seen;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE name IN ('tbl_ReservationsSearch', "
                           "'tbl_ReservationsSearchPersons', 'ix_Reservations_ListPersons') OR name LIKE "
                           "'tbl_ReservationsSearch%Unbuilt'",
                           -1, &st, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(st);
        return seen;
    }
    bool texts = false, persons = false;
    std::vector<QByteArray> unbuilt;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QByteArray name(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        if (name == "tbl_ReservationsSearch")
            texts = true;
        else if (name.endsWith("Unbuilt"))
            unbuilt.push_back(name);
        else
            persons = true;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return seen;   // busy: read again at the next poll
    for (const QByteArray &table : unbuilt) {
        sqlite3_stmt *from = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT FromKey FROM " + table).constData(), -1, &from, nullptr) == SQLITE_OK
            && sqlite3_step(from) == SQLITE_ROW) {
            const qint64 key = sqlite3_column_int64(from, 0);
            seen.from = seen.from == 0 ? key : std::min(seen.from, key);
        }
        sqlite3_finalize(from);
    }
    seen.whole = texts && persons && unbuilt.empty();
    return seen;
}

struct Build
{
    double ms = -1;        // from the launch to the index whole; -1: not within the cap
    double shownMs = -1;   // from the launch to the main window; -1: the program ended first, or the
                           // cap passed before the index was whole and before the window showed
    qint64 from = 0;       // the first key not built yet when given up
    double peakMB = 0;     // the program's peak memory then
    bool failed = false;   // the program ended before or showed a box
    Clock::time_point began;
    Clock::time_point ended;
};

// The program of folder started on its Data/data.mdb, until the file's index
// is whole or capMs have passed; then ended as a logout ends it.
Build BuildByProgram(const QString &folder, int capMs)
{
    Build build;
    const QString db = QDir(folder).filePath(QStringLiteral("Data/data.mdb"));
    // Read without a lock: a read under one would make the program's
    // commit wait for it (and a start's part, which waits for none, fail).
    // A read torn by a commit under way fails or is read again at the next
    // poll.
    sqlite3 *reader = nullptr;
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(db, "/") + "?nolock=1";
    benchdb::Check(sqlite3_open_v2(uri.constData(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), reader,
                   "open");
    QProcess program;
    QElapsedTimer clock;
    build.began = Clock::now();
    clock.start();
    StartBuiltProgram(program, folder, capMs + 60000);
    QByteArray err;
    // A read torn by a commit could see the lookups' tables made and their
    // unbuilt marks not yet gone: the index counts as whole from the first
    // of two polls in a row that find it so.
    double wholeMs = -1;
    Clock::time_point wholeAt;
    for (;;) {
        program.waitForReadyRead(kPollMs);
        err += program.readAllStandardError();
        if (build.shownMs < 0 && err.contains("main window shown=1"))
            build.shownMs = double(clock.nsecsElapsed()) / 1e6;
        if (build.ms < 0) {
            const IndexSeen seen = ReadIndex(reader);
            if (!seen.whole) {
                wholeMs = -1;
            } else if (wholeMs < 0) {
                wholeMs = double(clock.nsecsElapsed()) / 1e6;
                wholeAt = Clock::now();
            } else {
                build.ms = wholeMs;
                build.ended = wholeAt;
            }
            build.from = seen.from;
        }
        // Ended through its main window's shutdown, as a logout ends it:
        // ended at its start, it would leave a transaction half done.
        if (build.ms >= 0 && build.shownMs >= 0)
            break;
        if (program.state() == QProcess::NotRunning) {
            build.failed = true;
            break;
        }
        if (build.ms < 0 && clock.elapsed() > capMs)
            break;
    }
    if (build.ms < 0)
        build.ended = Clock::now();
    build.peakMB = benchdb::PeakMemoryMB(pid_t(program.processId()));
    sqlite3_close(reader);
    program.terminate();
    if (!program.waitForFinished(120000))
        program.kill();
    program.waitForFinished(5000);
    err += program.readAllStandardError();
    build.failed = build.failed || err.contains("modal form was shown");
    if (build.failed)
        std::fprintf(stderr, "the program failed or showed a box:\n%s\n", err.constData());
    return build;
}

// The database file and those the program and SQLite keep beside it.
void RemoveDatabaseFiles(const QString &path)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral(".lock"), QStringLiteral(".turns")})
        QFile::remove(path + suffix);
}

// A program folder with the file as its database, made anew for a build.
void PutFile(const QString &folder, const QString &file)
{
    const QString db = QDir(folder).filePath(QStringLiteral("Data/data.mdb"));
    RemoveDatabaseFiles(db);
    QFile::remove(QDir(folder).filePath(QStringLiteral("Data/data_bak.mdb")));
    QFile::copy(file, db);
    QFile::setPermissions(db, QFile::permissions(db) | QFile::WriteOwner);
}

struct Case
{
    Build build;
    benchdb::SaverProcess::Window saves;
    double saverPeakMB = 0;   // the saver's peak memory at the build's end
    double load = 0;
};

double Longest(const std::vector<double> &values)
{
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

QString Seconds(const Build &build, int reservations)
{
    if (build.ms >= 0)
        return QString::number(build.ms / 1000, 'f', 1) + QStringLiteral(" s");
    return QStringLiteral("NOT whole after %1 s (built up to key %2 of %3)")
        .arg(std::chrono::duration<double>(build.ended - build.began).count(), 0, 'f', 0)
        .arg(build.from)
        .arg(reservations);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int reservations = args.size() > 1 ? qMax(1, args[1].toInt()) : 1000000;
    const int runs = args.size() > 2 ? qMax(1, args[2].toInt()) : 1;
    const QString control = args.size() > 3 ? args[3] : QString();
    const QString loadsArg = args.size() > 4 ? args[4] : QStringLiteral("both");
    const QString saversArg = args.size() > 5 ? args[5] : QStringLiteral("both");
    const int capMs = (args.size() > 6 ? qMax(10, args[6].toInt()) : 600) * 1000;
    const int busy = 2 * QThread::idealThreadCount();

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    struct Program
    {
        const char *name;
        QString folder;
    };
    std::vector<Program> programs = {{"program", work.filePath(QStringLiteral("program"))}};
    if (!control.isEmpty())
        programs.push_back({"control", work.filePath(QStringLiteral("control"))});
    for (std::size_t i = 0; i < programs.size(); ++i) {
        QString failed;
        const QString from = i == 0 ? QStringLiteral(VLT_DIST_DIR) : control;
        if (!QDir().mkpath(programs[i].folder) || !fixture::CopyProgramFolder(from, programs[i].folder, &failed)) {
            std::fprintf(stderr, "can't copy %s\n", qPrintable(failed.isEmpty() ? from : failed));
            return 1;
        }
    }
    const QString made = work.filePath(QStringLiteral("made.mdb"));
    const QString copy = work.filePath(QStringLiteral("copy.mdb"));
    const QString rawFile = work.filePath(QStringLiteral("raw.mdb"));

    std::vector<int> loads;
    if (loadsArg != QLatin1String("busy"))
        loads.push_back(0);
    if (loadsArg != QLatin1String("rest"))
        loads.push_back(busy);
    std::vector<int> syncs;
    if (saversArg != QLatin1String("fastest"))
        syncs.push_back(kSyncMs);
    if (saversArg != QLatin1String("synced"))
        syncs.push_back(0);

    // [program][load][saver]: beside the saves to the file, beside a copy's.
    struct Pair
    {
        std::vector<Case> file, copy;
    };
    std::vector<std::vector<std::vector<Pair>>> cases(
        programs.size(), std::vector<std::vector<Pair>>(loads.size(), std::vector<Pair>(syncs.size())));
    std::vector<std::vector<Build>> quiet(loads.size());
    std::vector<double> quietLoads(loads.size());
    std::vector<std::vector<double>> rawBuilds(loads.size());
    std::vector<double> searchIndexed, searchRaw;
    bool sound = true;

    for (int run = 0; run < runs; ++run) {
        QFile::remove(made);
        benchdb::PopulateReservations(made, reservations, 200);
        benchdb::AddVenue(made, 200);
        for (std::size_t l = 0; l < loads.size(); ++l) {
            const benchdb::ProcessorLoad burning(loads[l]);
            for (std::size_t s = 0; s < syncs.size(); ++s) {
                for (std::size_t p = 0; p < programs.size(); ++p) {
                    // Beside a copy's saves, then beside the file's, each on
                    // a new copy of the file, the saver warmed up first.
                    for (const bool toFile : {false, true}) {
                        PutFile(programs[p].folder, made);
                        const QString saved = toFile ? programs[p].folder + QStringLiteral("/Data/data.mdb") : copy;
                        if (!toFile) {
                            RemoveDatabaseFiles(copy);
                            QFile::copy(made, copy);
                        }
                        Case one;
                        const double loadBefore = benchdb::LoadAverage();
                        benchdb::SaverProcess saver(saved, false, syncs[s]);
                        if (!saver.CommittedAfter(Clock::now())) {
                            std::fprintf(stderr, "the saver saved nothing\n");
                            return 1;
                        }
                        one.build = BuildByProgram(programs[p].folder, capMs);
                        one.saverPeakMB = saver.PeakMB();
                        saver.Stop();
                        one.saves = saver.Between(one.build.began, one.build.ended);
                        one.load = (loadBefore + benchdb::LoadAverage()) / 2;
                        sound = sound && !one.build.failed;
                        std::printf("run %d, %s, %d busy processes, saver %s to %s (load %.1f): the index %s, main "
                                    "window after %.1f s, peak memory %.0f MB; %zu saves, %.1f a second, longest %.1f ms "
                                    "(begun %.1f s after the launch), median %.2f ms, refused %d, saver's peak "
                                    "memory %.0f MB\n",
                                    run + 1, programs[p].name, loads[l], syncs[s] ? "synced" : "at its fastest",
                                    toFile ? "the file" : "a copy", one.load,
                                    qPrintable(Seconds(one.build, reservations)), one.build.shownMs / 1000,
                                    one.build.peakMB, one.saves.times.size(), one.saves.perSecond, Longest(one.saves.times),
                                    one.saves.longestAtMs / 1000,
                                    benchdb::Median(one.saves.times), one.saves.refused, one.saverPeakMB);
                        std::fflush(stdout);
                        (toFile ? cases[p][l][s].file : cases[p][l][s].copy).push_back(one);
                    }
                }
            }
            // The same build on the quiet file, and raw SQLite's on a new
            // copy of it; then a search on what each left.
            PutFile(programs[0].folder, made);
            const double loadBefore = benchdb::LoadAverage();
            const Build alone = BuildByProgram(programs[0].folder, capMs);
            RemoveDatabaseFiles(rawFile);
            QFile::copy(made, rawFile);
            rawBuilds[l].push_back(benchdb::MsOf([&] { benchdb::RawIndexBuild(rawFile); }));
            quietLoads[l] = (loadBefore + benchdb::LoadAverage()) / 2;
            quiet[l].push_back(alone);
            sound = sound && !alone.failed;
            std::printf("run %d, program, %d busy processes, the quiet file (load %.1f): the index %s, main window "
                        "after %.1f s, peak memory %.0f MB; raw SQLite's build %.1f s\n",
                        run + 1, loads[l], quietLoads[l], qPrintable(Seconds(alone, reservations)), alone.shownMs / 1000,
                        alone.peakMB, rawBuilds[l].back() / 1000);
            std::fflush(stdout);
            if (l == 0 && alone.ms >= 0) {
                const QString file = QDir(programs[0].folder).filePath(QStringLiteral("Data/data.mdb"));
                vlt::G().DbConnection = vlt::db::Connection::Open(file);
                // A customer's name (without "Kunde "), of another reservation each run.
                const QString term =
                    vlt::OpenRecordset(QStringLiteral("SELECT ListClient FROM tbl_Reservations WHERE ReservationID=")
                                       + QString::number(1 + qint64(4711) * (run + 1) % reservations))
                        ->Field(0)
                        .toText()
                        .mid(6);
                const auto programKeys = [&term](bool useIndex) {
                    std::vector<qint64> found;
                    for (auto rs = vlt::OpenRecordsetAndOr(QStringLiteral("SELECT ReservationID FROM "
                                                                          "qry_ReservationsAll WHERE ")
                                                           + vlt::ReservationSearchCondition(term, useIndex)
                                                           + QStringLiteral(" ORDER BY ReservationID"));
                         rs && !rs->EOF_(); rs->MoveNext())
                        found.push_back(rs->Field(0).toInteger());
                    return found;
                };
                // Raw SQLite's best form: the same index as a list of keys,
                // the same LIKE on each, prepared once.
                const auto rawKeys = [&term](const QString &path, double *ms) {
                    sqlite3 *db = nullptr;
                    benchdb::Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY,
                                                   nullptr),
                                   db, "open");
                    sqlite3_stmt *st = nullptr;
                    benchdb::Check(sqlite3_prepare_v2(db,
                                                      "SELECT ReservationID FROM tbl_Reservations WHERE ReservationID "
                                                      "IN (SELECT rowid FROM tbl_ReservationsSearch(?1)) AND "
                                                      "(ListClient LIKE ?2 OR ListState LIKE ?2 OR Prefs LIKE ?2) "
                                                      "ORDER BY ReservationID",
                                                      -1, &st, nullptr),
                                   db, "prepare");
                    std::vector<qint64> found;
                    const double taken = benchdb::MsOf([&] {
                        found = benchdb::RawSearch(st, vlt::db::TextComparer::SearchFold(term), term);
                    });
                    if (ms)
                        *ms = taken;
                    sqlite3_finalize(st);
                    sqlite3_close(db);
                    return found;
                };
                // The side that meets the file's pages first takes turns.
                std::vector<qint64> indexed, raw;
                double programMs = 0, rawMs = 0;
                for (int turn = 0; turn < 2; ++turn) {
                    if ((turn + run) % 2 == 0)
                        programMs = benchdb::MsOf([&] { indexed = programKeys(true); });
                    else
                        raw = rawKeys(file, &rawMs);
                }
                searchIndexed.push_back(programMs);
                searchRaw.push_back(rawMs);
                const std::vector<qint64> plain = programKeys(false);
                vlt::G().DbConnection->Close();
                vlt::G().DbConnection.reset();
                const std::vector<qint64> rawBuilt = rawKeys(rawFile, nullptr);
                if (indexed.empty() || indexed != plain || indexed != raw || indexed != rawBuilt) {
                    std::fprintf(stderr, "the searches found other rows: through the index %zu, without it %zu, raw "
                                         "SQLite %zu, raw SQLite on its own build %zu\n",
                                 indexed.size(), plain.size(), raw.size(), rawBuilt.size());
                    return 1;
                }
            }
        }
    }

    // The medians of the runs, each row with its load and the saver's rate.
    bool met = sound;
    const auto median = [](const std::vector<Case> &cs, auto field) {
        std::vector<double> values;
        for (const Case &c : cs)
            values.push_back(field(c));
        return benchdb::Median(values);
    };
    const auto buildMs = [capMs](const Case &c) { return c.build.ms >= 0 ? c.build.ms : double(capMs) * 10; };
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const bool isControl = p > 0;
        for (std::size_t l = 0; l < loads.size(); ++l) {
            for (std::size_t s = 0; s < syncs.size(); ++s) {
                const Pair &pair = cases[p][l][s];
                const double load = std::max(median(pair.file, [](const Case &c) { return c.load; }),
                                             median(pair.copy, [](const Case &c) { return c.load; }));
                const double rateFile = median(pair.file, [](const Case &c) { return c.saves.perSecond; });
                const double rateCopy = median(pair.copy, [](const Case &c) { return c.saves.perSecond; });
                int refusedFile = 0, refusedCopy = 0;
                bool wholeFile = true;
                for (const Case &c : pair.file) {
                    refusedFile += c.saves.refused;
                    wholeFile = wholeFile && c.build.ms >= 0;
                }
                for (const Case &c : pair.copy)
                    refusedCopy += c.saves.refused;
                const QByteArray who = QByteArray(isControl ? "control (the code before): " : "")
                                       + (loads[l] ? QByteArray::number(loads[l]) + " busy processes, " : "at rest, ")
                                       + "saver " + (syncs[s] ? "synced" : "at its fastest") + " "
                                       + QByteArray::number(rateFile, 'f', 0) + " commits/s (beside a copy "
                                       + QByteArray::number(rateCopy, 'f', 0) + ")";
                const double bound = loads[l] ? 1000 : 200;
                const double fileMs = median(pair.file, buildMs);
                const double copyMs = median(pair.copy, buildMs);
                const double longestFile = median(pair.file, [](const Case &c) { return Longest(c.saves.times); });
                const double longestCopy = median(pair.copy, [](const Case &c) { return Longest(c.saves.times); });
                benchdb::Result(benchdb::AtLoad(("later build of an earlier version's file from the program's launch "
                                                 "to the index whole beside a colleague's saves, "
                                                 + who + (wholeFile ? "" : ", NOT whole within the cap")
                                                 + " (raw column: the same beside the saves to a copy)")
                                                    .constData(),
                                                load)
                                    .constData(),
                                reservations, fileMs, copyMs, "< 3 x beside a copy", fileMs / std::max(1.0, copyMs));
                benchdb::Result(benchdb::AtLoad(("the colleague's longest save while it ran, ms, " + who
                                                 + " (raw column: the same saves to a copy)")
                                                    .constData(),
                                                load)
                                    .constData(),
                                reservations, longestFile, longestCopy,
                                loads[l] ? "< 1000 ms over the copy's" : "< 200 ms over the copy's");
                benchdb::Result(benchdb::AtLoad(("the colleague's median save, ms, " + who
                                                 + " (raw column: to a copy)")
                                                    .constData(),
                                                load)
                                    .constData(),
                                reservations,
                                median(pair.file, [](const Case &c) { return benchdb::Median(c.saves.times); }),
                                median(pair.copy, [](const Case &c) { return benchdb::Median(c.saves.times); }), "-");
                benchdb::Result(benchdb::AtLoad(("the program's peak memory during the build, MB, " + who
                                                 + (wholeFile ? "" : ", NOT whole within the cap")
                                                 + " (raw column: beside the saves to a copy)")
                                                    .constData(),
                                                load)
                                    .constData(),
                                reservations, median(pair.file, [](const Case &c) { return c.build.peakMB; }),
                                median(pair.copy, [](const Case &c) { return c.build.peakMB; }), "-");
                benchdb::Result(benchdb::AtLoad(("the colleague's peak memory, MB, " + who
                                                 + " (raw column: saving to a copy)")
                                                    .constData(),
                                                load)
                                    .constData(),
                                reservations, median(pair.file, [](const Case &c) { return c.saverPeakMB; }),
                                median(pair.copy, [](const Case &c) { return c.saverPeakMB; }), "-");
                benchdb::Result(benchdb::AtLoad(("the colleague's refused saves (count), " + who
                                                 + " (raw column: to a copy)")
                                                    .constData(),
                                                load)
                                    .constData(),
                                reservations, refusedFile, refusedCopy, "0");
                if (!isControl)
                    met = met && wholeFile && refusedFile == 0 && fileMs <= 3 * copyMs
                          && longestFile - longestCopy < bound;
            }
        }
    }
    for (std::size_t l = 0; l < loads.size(); ++l) {
        std::vector<double> ms;
        bool whole = true;
        for (const Build &b : quiet[l]) {
            ms.push_back(b.ms >= 0 ? b.ms : double(capMs) * 10);
            whole = whole && b.ms >= 0;
        }
        benchdb::Result(benchdb::AtLoad((loads[l] ? QByteArray::number(loads[l]) + " busy processes: " : "at rest: ")
                                            + "the same build on the quiet file, from the launch to the index whole"
                                            + (whole ? "" : ", NOT whole within the cap")
                                            + " (raw column: raw SQLite's build on a copy of the file)",
                                        quietLoads[l])
                            .constData(),
                        reservations, benchdb::Median(ms), benchdb::Median(rawBuilds[l]), "-");
    }
    if (!searchIndexed.empty())
        benchdb::Result(benchdb::AtLoad((loads[0] ? QByteArray::number(loads[0]) + " busy processes: " : "at rest: ")
                                            + "search once the later build is done, a customer's name through the "
                                              "index (raw column: raw SQLite, the same index as a list of keys and "
                                              "the same LIKE)",
                                        quietLoads[0])
                            .constData(),
                        reservations, benchdb::Median(searchIndexed), benchdb::Median(searchRaw), "-");
    std::printf("peak memory of the benchmark %.0f MB\n", benchdb::PeakMemoryMB());
    return met ? 0 : 2;
}
