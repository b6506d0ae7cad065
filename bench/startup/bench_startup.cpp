// Start to main window shown: starts the built program on a copy of the
// program folder with the delivered database, as it was delivered for every
// run, and takes the time from the start of the process to the main window's
// first turn of the event loop after it showed. The program then quits
// through its quit button (not timed). Each run times the first start on the
// delivered database (which adds the administrator account, with its password
// hash) and a later start on the database that start left.
//
// Then pairs of later starts, one while another workstation saves
// reservations non-stop (a connection of its own that holds the program's
// shared lock as a running program does, one reservation with its object per
// transaction), one on the quiet file, which goes first alternating: every
// start must show its main window without a box; the ratio is the median of
// the pairs' ratios. With each pair, for comparison, a start while the same
// saves go to a copy of the file: what the saves' disk and processor work
// alone cost a start on this machine, without a lock shared.
//
//   bench_startup [runs] [program folder] [reservations] [pairs]
//
// Defaults 10, the staged build/dist, the delivered database and 20 pairs;
// with a number of reservations the benchmarks' database of 200 objects takes
// its place. The time from the main window to the end of the process is the
// shutdown's.
//
// The platform is the environment's (QT_QPA_PLATFORM; offscreen when unset).
#include "bench/core/benchdb.h"
#include "bench/startup/launch.h"
#include "core/app/programfixture.h"
#include "platform/base/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct Run
{
    double shown = -1;   // ms from the start to the main window, -1 when it didn't show
    double closed = -1;  // ms from the main window to the end of the process (the shutdown)
    double peakMB = 0;   // the program's peak memory when its main window showed, 0 when unread
};

// VmHWM of a running process, in MB; 0 when it can't be read.
double PeakOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

Run TimeOneStart(const QString &folder)
{
    QProcess program;
    QElapsedTimer clock;
    clock.start();
    StartBuiltProgram(program, folder);
    QByteArray err;
    Run run;
    while (run.shown < 0 && program.waitForReadyRead(30000)) {
        err += program.readAllStandardError();
        if (err.contains("main window shown=1")) {
            run.shown = double(clock.nsecsElapsed()) / 1e6;
            run.peakMB = PeakOf(program.processId());
        }
    }
    program.waitForFinished(60000);
    run.closed = double(clock.nsecsElapsed()) / 1e6 - run.shown;
    // A box on the way (an error dialog; under the tests' mode it is noted
    // and closed) fails the start as an ended one does.
    if (run.shown < 0 || program.exitCode() != 0 || err.contains("modal form was shown")) {
        std::fprintf(stderr, "the start failed:\n%s\n", err.constData());
        return {};
    }
    return run;
}

// Another workstation saving reservations non-stop until it is destroyed.
class Saver
{
public:
    explicit Saver(const QString &db) : m_db(db)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~Saver()
    {
        m_stop = true;
        m_thread.join();
    }
    int Saves() const { return m_saves; }

private:
    void Run()
    {
        // The program's shared lock: a compaction elsewhere waits for it.
        const int lock = ::open(QFile::encodeName(m_db + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0666);
        if (lock >= 0)
            ::flock(lock, LOCK_SH);
        // The program's own connection, waiting for locks as the program does.
        auto conn = vlt::db::Connection::Open(m_db, 5000);
        auto reservation = conn->PrepareStatement(QStringLiteral(
            "INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, ListClient, Persons, Active, "
            "RepParentID, Recurrency) VALUES (?, ?, ?, 'Kunde Saver', 2, 1, 0, 1)"));
        auto object = conn->PrepareStatement(
            QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (1, ?)"));
        for (int i = 0; !m_stop; ++i) {
            try {
                vlt::db::TransactionScope scope(*conn);
                const auto next = conn->OpenRecordset(
                    QStringLiteral("SELECT Max(ReservationID) AS Last FROM tbl_Reservations"));
                const qint64 id = next->Field(0).toInteger() + 1;
                const double begin = benchdb::AtHour(benchdb::FirstDay + i % benchdb::Days, 8 + i % 12);
                reservation->Execute({vlt::Variant(id), vlt::Variant(begin), vlt::Variant(begin + 2.0 / 24.0)});
                object->Execute({vlt::Variant(id)});
                scope.Commit();
                ++m_saves;
            } catch (const std::exception &) {
                // Busy beyond its wait: the next save.
            }
        }
        conn->Close();
        if (lock >= 0)
            ::close(lock);
    }

    QString m_db;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_saves{0};
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = args.size() > 1 ? qMax(1, args[1].toInt()) : 10;
    const QString dist = args.size() > 2 && !args[2].isEmpty() ? args[2] : QStringLiteral(VLT_DIST_DIR);
    const int reservations = args.size() > 3 ? qMax(0, args[3].toInt()) : 0;
    const int pairs = args.size() > 4 ? qMax(0, args[4].toInt()) : 20;

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const QString folder = work.filePath(QStringLiteral("program"));
    if (!QDir().mkpath(folder))
        return 1;
    QString failed;
    if (!fixture::CopyProgramFolder(dist, folder, &failed)) {
        std::fprintf(stderr, "can't copy %s\n", qPrintable(failed));
        return 1;
    }
    const QString db = QDir(folder).filePath(QStringLiteral("Data/data.mdb"));
    QString delivered = QDir(dist).filePath(QStringLiteral("Data/data.mdb"));
    if (reservations > 0) {
        // The benchmarks' database of 200 objects in place of the delivered one.
        delivered = work.filePath(QStringLiteral("large.mdb"));
        benchdb::PopulateReservations(delivered, reservations, 200);
        benchdb::AddVenue(delivered, 200);
    }

    std::vector<double> first;
    std::vector<double> later;
    std::vector<double> closing;
    std::vector<double> peaks;
    for (int i = 0; i < runs; ++i) {
        // Every run on the database as delivered.
        QFile::remove(db);
        QFile::remove(db + QStringLiteral(".lock"));
        QFile::remove(QDir(folder).filePath(QStringLiteral("Data/data_bak.mdb")));
        if (!QFile::copy(delivered, db))
            return 1;
        QFile::setPermissions(db, QFile::permissions(db) | QFile::WriteOwner);
        const Run one = TimeOneStart(folder);
        const Run again = one.shown < 0 ? Run{} : TimeOneStart(folder);
        if (one.shown < 0 || again.shown < 0)
            return 1;
        first.push_back(one.shown);
        later.push_back(again.shown);
        closing.push_back(one.closed);
        closing.push_back(again.closed);
        peaks.push_back(again.peakMB);
    }
    const auto report = [](const char *what, std::vector<double> &times, const char *target) {
        std::sort(times.begin(), times.end());
        std::printf("%s, %zu runs: min %.1f ms, median %.1f ms, max %.1f ms (target %s)\n", what, times.size(),
                    times.front(), times[times.size() / 2], times.back(), target);
        return times[times.size() / 2];
    };
    std::printf("database: %s\n", reservations > 0 ? qPrintable(QStringLiteral("%1 reservations on 200 objects")
                                                                   .arg(reservations))
                                                     : "as delivered");
    const double medianFirst = report("first start to main window shown", first, "< 1000 ms");
    const double medianLater = report("later start to main window shown", later, "< 1000 ms");
    const double medianClose = report("main window shown to the end of the process (shutdown, no compaction due)",
                                      closing, "< 1500 ms");
    std::sort(peaks.begin(), peaks.end());
    const double peak = peaks[peaks.size() / 2];
    std::printf("the program's peak memory at its main window (later start): median %.0f MB (target < 150 MB)\n",
                peak);
    // Starts beside another workstation's saves, on the database the starts
    // above left: the first start's work is done; the saves' keys for the
    // search index are what a start may catch up.
    std::vector<double> quiet;
    std::vector<double> contended;
    std::vector<double> ratios;
    std::vector<double> elsewhereRatios;
    const QString copy = db + QStringLiteral(".other.mdb");
    QFile::remove(copy);
    if (pairs > 0 && !QFile::copy(db, copy))
        return 1;
    int saves = 0;
    double savingMs = 0;
    for (int i = 0; i < pairs; ++i) {
        Run alone;
        Run beside;
        Run besideCopy;
        const auto startBeside = [&](const QString &saved, Run &run) {
            Saver saver(saved);
            QElapsedTimer clock;
            clock.start();
            run = TimeOneStart(folder);
            if (saved == db) {
                saves += saver.Saves();
                savingMs += double(clock.nsecsElapsed()) / 1e6;
            }
        };
        // The three in turn, each first in every third round.
        const std::function<void()> starts[] = {
            [&] { alone = TimeOneStart(folder); },
            [&] { startBeside(db, beside); },
            [&] { startBeside(copy, besideCopy); },
        };
        for (int k = 0; k < 3; ++k)
            starts[(i + k) % 3]();
        if (alone.shown < 0 || beside.shown < 0 || besideCopy.shown < 0)
            return 1;
        quiet.push_back(alone.shown);
        contended.push_back(beside.shown);
        ratios.push_back(beside.shown / alone.shown);
        elsewhereRatios.push_back(besideCopy.shown / alone.shown);
    }
    QFile::remove(copy);
    double ratio = 0;
    if (pairs > 0) {
        std::printf("another workstation saved %d reservations in %.1f s, %.0f a second\n", saves, savingMs / 1000,
                    saves * 1000.0 / std::max(savingMs, 1.0));
        const double medianQuiet = report("later start on the quiet file", quiet, "-");
        const double medianContended = report("later start while another workstation saves non-stop", contended,
                                              "< 1.2 x quiet");
        std::sort(ratios.begin(), ratios.end());
        ratio = ratios[ratios.size() / 2];
        std::printf("all %d starts beside the saves showed their main window without a box; median of the pairs' "
                    "ratios %.2f (target < 1.2)\n",
                    pairs, ratio);
        benchdb::Result("start while another workstation saves non-stop (raw column: the same start on the quiet "
                        "file)",
                        reservations, medianContended, medianQuiet, "< 1.2 x quiet", ratio);
        std::sort(elsewhereRatios.begin(), elsewhereRatios.end());
        std::printf("for comparison, the same saves to a copy of the file (no lock shared): median of the ratios to "
                    "the quiet start %.2f\n",
                    elsewhereRatios[elsewhereRatios.size() / 2]);
    }
    benchdb::Result("start to the main window (later start)", reservations, medianLater, -1, "< 1000 ms");
    benchdb::Result("program's peak memory with the day of 200 objects shown, MB", reservations, peak, -1,
                    "< 150 MB");
    benchdb::Result("shutdown, no compaction due (copy of the file included)", reservations, medianClose, -1,
                    "< 1500 ms");
    return medianFirst < 1000 && medianLater < 1000 && medianClose < 1500 && ratio < 1.2 ? 0 : 2;
}
