// The search index's later build, as a running program makes it at its quiet
// moments (a part, the pause, the next part: RunUpkeep and ContinueUpkeep, as
// the quiet moment's timer calls them) on a file of an earlier version (no
// index), beside another workstation that saves reservations non-stop (a
// connection of its own on another thread, waiting for locks as the program
// does; one reservation with its object per transaction).
//
// Each run on new copies of a file of that many reservations (200 objects):
// - the saver's side: each save's time from its begin to its commit, its
//   longest and its median, beside the build on the same file against the
//   same saves made to a copy of the file while the same build runs (their
//   disk and processor work alone, no lock shared);
// - the build's side: its time and its parts beside the saves against the
//   same build on the quiet file; the parts that found no gap within their
//   wait (retried at once here; the program would go on at its next quiet
//   moment); the first part, the persons words' plain index an earlier
//   version's file lacks too, which SQLite makes in one statement, and the
//   longest of the others;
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
#include "platform/base/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct Build
{
    double ms = 0;
    int parts = 0;
    int blocked = 0;      // parts that found no gap within their wait
    double longest = 0;   // the longest part that was done, its wait included
    double persons = 0;   // the first part: the persons words' plain index
};

// The build as the quiet moments make it on the program's connection.
Build QuietMomentBuild(const QString &path)
{
    vlt::G().DbConnection = vlt::db::Connection::Open(path);
    vlt::ResetUpkeep();
    Build build;
    build.ms = benchdb::MsOf([&build] {
        vlt::UpkeepLeft left = vlt::UpkeepLeft::Due;
        for (bool first = true; left != vlt::UpkeepLeft::Nothing; first = false) {
            if (!first)
                std::this_thread::sleep_for(std::chrono::milliseconds(vlt::SearchIndexPauseMs));
            const double ms = benchdb::MsOf([&] { left = first ? vlt::RunUpkeep() : vlt::ContinueUpkeep(); });
            ++build.parts;
            if (left == vlt::UpkeepLeft::Due)
                ++build.blocked;
            else if (build.persons == 0)
                build.persons = ms;
            else
                build.longest = std::max(build.longest, ms);
        }
    });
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
    QCoreApplication app(argc, argv);
    const int reservations = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int runs = argc > 2 ? qMax(1, std::atoi(argv[2])) : 1;
    QTemporaryDir work;
    const QString made = work.filePath(QStringLiteral("made.mdb"));
    const QString db = work.filePath(QStringLiteral("data.mdb"));
    const QString copy = work.filePath(QStringLiteral("copy.mdb"));

    std::vector<double> longestBeside, longestCopy, medianBeside, medianCopy, buildBeside, buildQuiet;
    std::vector<double> searchIndexed, searchPlain, loads;
    int blocked = 0;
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
            QFile::copy(made, to);
        };

        // Beside the saves on the same file.
        fresh(db);
        double load = benchdb::LoadAverage();
        benchdb::NonStopSaver beside(db);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const Build contended = QuietMomentBuild(db);
        beside.Stop();
        const std::vector<double> besideTimes = beside.SaveTimes();

        // The same saves to a copy, the same build on the file.
        fresh(db);
        fresh(copy);
        benchdb::NonStopSaver apart(copy);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const Build alongside = QuietMomentBuild(db);
        apart.Stop();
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
        vlt::G().DbConnection->Close();
        vlt::G().DbConnection.reset();
        load = (load + benchdb::LoadAverage()) / 2;

        longestBeside.push_back(Longest(besideTimes));
        longestCopy.push_back(Longest(apartTimes));
        medianBeside.push_back(Median(besideTimes));
        medianCopy.push_back(Median(apartTimes));
        buildBeside.push_back(contended.ms);
        buildQuiet.push_back(quiet.ms);
        loads.push_back(load);
        blocked += contended.blocked;
        std::printf("run %d (load %.1f): build beside non-stop saves %.0f ms in %d parts (%d found no gap), "
                    "%zu saves, longest %.1f ms, median %.2f ms (failed %d); the same saves to a copy: %zu saves, "
                    "longest %.1f ms, median %.2f ms, the build meanwhile %.0f ms; build on the quiet file %.0f ms "
                    "in %d parts (the persons index's part %.0f ms, beside the saves %.0f ms; the longest other part "
                    "%.0f ms, beside the saves %.0f ms); search through the index %.1f ms, without it %.1f ms\n",
                    run + 1, load, contended.ms, contended.parts, contended.blocked, besideTimes.size(),
                    longestBeside.back(), medianBeside.back(), beside.Failed(), apartTimes.size(), longestCopy.back(),
                    medianCopy.back(), alongside.ms, quiet.ms, quiet.parts, quiet.persons, contended.persons, quiet.longest,
                    contended.longest,
                    searchIndexed.back(), searchPlain.back());
    }
    const double load = Median(loads);
    benchdb::Result(benchdb::AtLoad("later build of the search index (quiet moments) beside non-stop saves: the "
                                    "saver's longest save, ms (raw column: the same saves to a copy of the file)",
                                    load)
                        .constData(),
                    reservations, Median(longestBeside), Median(longestCopy), "< 200 ms over the copy's");
    benchdb::Result(
        benchdb::AtLoad("later build beside non-stop saves: the saver's median save, ms (raw column: to a copy)", load)
            .constData(),
        reservations, Median(medianBeside), Median(medianCopy), "-");
    benchdb::Result(benchdb::AtLoad("later build of the search index beside non-stop saves (raw column: the same "
                                    "build on the quiet file)",
                                    load)
                        .constData(),
                    reservations, Median(buildBeside), Median(buildQuiet), "-");
    benchdb::Result(benchdb::AtLoad("search once the later build is done (raw column: the same search without the "
                                    "index)",
                                    load)
                        .constData(),
                    reservations, Median(searchIndexed), Median(searchPlain), "-");
    std::printf("parts that found no gap within their wait: %d; peak memory %.0f MB\n", blocked,
                benchdb::PeakMemoryMB());
    return Median(longestBeside) - Median(longestCopy) < 200 ? 0 : 2;
}
