// The search index's later build, as a running program makes it at its quiet
// moments: the program's own scheduling of them (IdleUpkeep with its quiet
// time and repeat: a part, the pause, the next part while the program stays
// quiet; a part that finds no turn tried again after the pause) on a file of
// an earlier version (no index), beside another workstation that saves
// reservations non-stop (bench_saver: another process saving through the
// program's own save, one reservation with its object per transaction).
//
// Each run on new copies of a file of that many reservations (200 objects):
// - the saver's side: each save's time from its begin to its commit, its
//   longest and its median, beside the build on the same file against the
//   same saves made to a copy of the file while the same build runs (their
//   disk and processor work alone, no lock shared);
// - the build's side: its time from the first quiet moment to the index
//   whole, and its parts, beside the saves against the same build beside
//   the saves to a copy (target: within 3 times) and on the quiet file;
// - a search through the built index against the same search without it
//   (checked to find the same rows), when the build is done.
// The machine's load (1-minute average) is given beside each figure; peak
// memory of the process at the end.
//
//   bench_indexbuild [reservations] [runs]     (defaults 1000000 and 1)
#include "bench/core/benchdb.h"
#include "bench/startup/saver.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/searchindex.h"
#include "core/lib/upkeep.h"
#include "core/ui/idleupkeep.h"
#include "platform/base/variant.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/db/recordset.h"
#include "platform/db/turns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct Build
{
    double ms = 0;        // from the first quiet moment to the index whole
    int parts = 0;        // transactions of the build (parts that got in)
    int waits = 0;        // waits for another workstation's lock
    bool done = false;    // whole, no part of the build left
};

// The build as the program's quiet moments make it on its connection: the
// main window shown, no input, the quiet time and repeat of the program.
Build QuietMomentBuild(const QString &path)
{
    vlt::G().DbConnection = vlt::db::Connection::Open(path, vlt::DatabaseWaitMs);
    vlt::ResetUpkeep();
    Build build;
    auto &conn = *vlt::G().DbConnection;
    conn.SetStatementObserver([&build](const vlt::db::Connection::StatementReport &report) {
        if (report.sql == QLatin1String("COMMIT"))
            ++build.parts;
    });
    conn.SetWaitObserver([&build] { ++build.waits; });
    QWidget main;
    main.resize(200, 100);
    main.show();
    vlt::IdleUpkeep watcher(&main);
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceQuiet;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!sinceQuiet.isValid() && build.parts > 0)
            sinceQuiet.start();
        const bool finished = build.parts > 0 && !watcher.Continuing() && !vlt::UpkeepDue(vlt::UpkeepJob::SearchIndex);
        if (finished || clock.elapsed() > 60 * 60 * 1000)
            loop.quit();
    });
    check.start(100);
    loop.exec();
    // From the moment the first quiet moment came (its first part).
    build.ms = double(clock.elapsed()) - vlt::IdleUpkeep::kQuietMs;
    conn.SetStatementObserver({});
    conn.SetWaitObserver({});
    // Built: whole and no part left (the saves since are the catch-up's).
    build.done = vlt::HasSearchIndex(conn)
                 && conn.OpenRecordset(QStringLiteral("SELECT Count(*) FROM sqlite_master WHERE name = ")
                                       + vlt::db::SqlText(QString::fromUtf16(vlt::SearchUnbuiltTable)))
                            ->Field(0)
                            .toInteger()
                        == 0;
    return build;
}

QString Keys(const vlt::RecordsetPtr &rs)
{
    QStringList keys;
    for (; rs && !rs->EOF_(); rs->MoveNext())
        keys << rs->Field(0).toText();
    return keys.join(QLatin1Char(','));
}

using benchdb::Median;

double Longest(const std::vector<double> &values)
{
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reservations = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? qMax(1, std::atoi(argv[2])) : 1;
    QTemporaryDir work;
    const QString made = work.filePath(QStringLiteral("made.mdb"));
    const QString db = work.filePath(QStringLiteral("data.mdb"));
    const QString copy = work.filePath(QStringLiteral("copy.mdb"));

    std::vector<double> longestBeside, longestCopy, medianBeside, medianCopy, buildBeside, buildCopy, buildQuiet;
    std::vector<double> searchIndexed, searchPlain, loads;
    bool allDone = true;
    for (int run = 0; run < runs; ++run) {
        QFile::remove(made);
        benchdb::PopulateReservations(made, reservations, 200);
        benchdb::AddVenue(made, 200);
        {
            // An earlier version's file lacks the persons words' index too.
            sqlite3 *handle = nullptr;
            benchdb::Check(sqlite3_open(made.toUtf8().constData(), &handle), handle, "open");
            benchdb::Exec(handle, "DROP INDEX ix_Reservations_ListPersons");
            sqlite3_close(handle);
        }
        const auto fresh = [&made](const QString &to) {
            QFile::remove(to);
            QFile::remove(to + QStringLiteral(".lock"));
            QFile::remove(to + QStringLiteral(".turns"));
            QFile::copy(made, to);
            vlt::db::TurnFile::Make(to);
        };
        const auto close = [] {
            vlt::G().DbConnection->Close();
            vlt::G().DbConnection.reset();
        };

        // Beside the saves on the same file.
        fresh(db);
        double load = benchdb::LoadAverage();
        benchdb::SaverProcess beside(db);
        const Build contended = QuietMomentBuild(db);
        beside.Stop();
        close();
        const std::vector<double> besideTimes = beside.SaveTimes();

        // The same saves to a copy, the same build on the file.
        fresh(db);
        fresh(copy);
        benchdb::SaverProcess apart(copy);
        const Build alongside = QuietMomentBuild(db);
        apart.Stop();
        close();
        const std::vector<double> apartTimes = apart.SaveTimes();

        // The same build on the quiet file, and a search once it is done.
        fresh(db);
        const Build quiet = QuietMomentBuild(db);
        const QString term = QStringLiteral("Kunde ") + QString::fromLatin1(benchdb::CustomerName(4711 + run));
        const auto search = [&term](bool useIndex) {
            return QStringLiteral("SELECT ReservationID FROM qry_ReservationsAll WHERE ")
                   + vlt::ReservationSearchCondition(term, useIndex) + QStringLiteral(" ORDER BY ReservationID");
        };
        QString indexedKeys, plainKeys;
        searchIndexed.push_back(benchdb::MsOf([&] { indexedKeys = Keys(vlt::OpenRecordsetAndOr(search(true))); }));
        searchPlain.push_back(benchdb::MsOf([&] { plainKeys = Keys(vlt::OpenRecordsetAndOr(search(false))); }));
        if (indexedKeys != plainKeys || indexedKeys.isEmpty()) {
            std::fprintf(stderr, "the search through the index found other rows than without it\n");
            return 1;
        }
        close();
        load = (load + benchdb::LoadAverage()) / 2;
        allDone = allDone && contended.done && alongside.done && quiet.done;

        longestBeside.push_back(Longest(besideTimes));
        longestCopy.push_back(Longest(apartTimes));
        medianBeside.push_back(Median(besideTimes));
        medianCopy.push_back(Median(apartTimes));
        buildBeside.push_back(contended.ms);
        buildCopy.push_back(alongside.ms);
        buildQuiet.push_back(quiet.ms);
        loads.push_back(load);
        std::printf("run %d (load %.1f): build at quiet moments beside non-stop saves %.0f ms in %d parts, %d waits "
                    "(%s), %zu saves, longest %.1f ms, median %.2f ms (failed %d); the same saves to a copy: %zu saves, "
                    "longest %.1f ms, median %.2f ms, the build meanwhile %.0f ms in %d parts (%s); build on the quiet "
                    "file %.0f ms in %d parts; search through the index %.1f ms, without it %.1f ms\n",
                    run + 1, load, contended.ms, contended.parts, contended.waits,
                    contended.done ? "built" : "NOT built", besideTimes.size(), longestBeside.back(),
                    medianBeside.back(), beside.Failed(), apartTimes.size(), longestCopy.back(), medianCopy.back(),
                    alongside.ms, alongside.parts, alongside.done ? "built" : "NOT built", quiet.ms, quiet.parts,
                    searchIndexed.back(), searchPlain.back());
    }
    const double load = Median(loads);
    benchdb::Result(benchdb::AtLoad("later build of the search index at quiet moments beside another process's "
                                    "non-stop saves, from the first quiet moment to the index whole (raw column: "
                                    "the same build beside the saves to a copy)",
                                    load)
                        .constData(),
                    reservations, Median(buildBeside), Median(buildCopy), "< 3 x beside a copy",
                    Median(buildBeside) / std::max(1.0, Median(buildCopy)));
    benchdb::Result(benchdb::AtLoad("later build at quiet moments beside non-stop saves: the saver's longest save, ms "
                                    "(raw column: the same saves to a copy of the file)",
                                    load)
                        .constData(),
                    reservations, Median(longestBeside), Median(longestCopy), "< 200 ms over the copy's");
    benchdb::Result(
        benchdb::AtLoad("later build beside non-stop saves: the saver's median save, ms (raw column: to a copy)", load)
            .constData(),
        reservations, Median(medianBeside), Median(medianCopy), "-");
    benchdb::Result(benchdb::AtLoad("later build of the search index at quiet moments (raw column: the same build "
                                    "on the quiet file)",
                                    load)
                        .constData(),
                    reservations, Median(buildBeside), Median(buildQuiet), "-");
    benchdb::Result(benchdb::AtLoad("search once the later build is done (raw column: the same search without the "
                                    "index)",
                                    load)
                        .constData(),
                    reservations, Median(searchIndexed), Median(searchPlain), "-");
    std::printf("peak memory %.0f MB\n", benchdb::PeakMemoryMB());
    const bool met = allDone && Median(buildBeside) <= 3 * Median(buildCopy)
                     && Median(longestBeside) - Median(longestCopy) < 200;
    return met ? 0 : 2;
}
