// Start to main window shown: starts the built program on a copy of the
// program folder with the delivered database, as it was delivered for every
// run, and takes the time from the start of the process to the main window's
// first turn of the event loop after it showed. The program then quits
// through its quit button (not timed). Each run times the first start on the
// delivered database (which adds the administrator account, with its password
// hash) and a later start on the database that start left.
//
//   bench_startup [runs] [program folder] [reservations]
//
// Defaults 10, the staged build/dist and the delivered database; with a number
// of reservations the benchmarks' database of 200 objects takes its place.
// The time from the main window to the end of the process is the shutdown's.
//
// The platform is the environment's (QT_QPA_PLATFORM; offscreen when unset).
#include "bench/core/benchdb.h"
#include "core/app/programfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VLT_TEST_MODE"), QStringLiteral("1"));
    env.insert(QStringLiteral("VLT_QUIT_AFTER_MS"), QStringLiteral("0"));
    program.setProcessEnvironment(env);
    program.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    program.start(QDir(folder).filePath(QStringLiteral("vorlanta")), {});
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
    if (run.shown < 0 || program.exitCode() != 0) {
        std::fprintf(stderr, "the start failed:\n%s\n", err.constData());
        return {};
    }
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = args.size() > 1 ? qMax(1, args[1].toInt()) : 10;
    const QString dist = args.size() > 2 && !args[2].isEmpty() ? args[2] : QStringLiteral(VLT_DIST_DIR);
    const int reservations = args.size() > 3 ? qMax(0, args[3].toInt()) : 0;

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
    benchdb::Result("start to the main window (later start)", reservations, medianLater, -1, "< 1000 ms");
    benchdb::Result("program's peak memory with the day of 200 objects shown, MB", reservations, peak, -1,
                    "< 150 MB");
    benchdb::Result("shutdown, no compaction due (copy of the file included)", reservations, medianClose, -1,
                    "< 1500 ms");
    return medianFirst < 1000 && medianLater < 1000 && medianClose < 1500 ? 0 : 2;
}
