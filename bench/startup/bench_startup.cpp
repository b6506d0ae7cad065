// Start to main window shown: starts the built program on a copy of the
// program folder with the delivered database, as it was delivered for every
// run, and takes the time from the start of the process to the main window's
// first turn of the event loop after it showed. The program then quits
// through its quit button (not timed). Each run times the first start on the
// delivered database (which adds the administrator account, with its password
// hash) and a later start on the database that start left.
//
//   bench_startup [runs] [program folder]      (default 10, the staged build/dist)
//
// The platform is the environment's (QT_QPA_PLATFORM; offscreen when unset).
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

// Milliseconds to the main window, or -1 when it didn't show.
double TimeOneStart(const QString &folder)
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
    double shown = -1;
    while (shown < 0 && program.waitForReadyRead(30000)) {
        err += program.readAllStandardError();
        if (err.contains("main window shown=1"))
            shown = double(clock.nsecsElapsed()) / 1e6;
    }
    program.waitForFinished(60000);
    if (shown < 0 || program.exitCode() != 0) {
        std::fprintf(stderr, "the start failed:\n%s\n", err.constData());
        return -1;
    }
    return shown;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = args.size() > 1 ? qMax(1, args[1].toInt()) : 10;
    const QString dist = args.size() > 2 ? args[2] : QStringLiteral(VLT_DIST_DIR);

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
    const QString delivered = QDir(dist).filePath(QStringLiteral("Data/data.mdb"));

    std::vector<double> first;
    std::vector<double> later;
    for (int i = 0; i < runs; ++i) {
        // Every run on the database as delivered.
        QFile::remove(db);
        QFile::remove(db + QStringLiteral(".lock"));
        QFile::remove(QDir(folder).filePath(QStringLiteral("Data/data_bak.mdb")));
        if (!QFile::copy(delivered, db))
            return 1;
        QFile::setPermissions(db, QFile::permissions(db) | QFile::WriteOwner);
        const double ms = TimeOneStart(folder);
        const double again = ms < 0 ? -1 : TimeOneStart(folder);
        if (ms < 0 || again < 0)
            return 1;
        first.push_back(ms);
        later.push_back(again);
    }
    const auto report = [runs](const char *what, std::vector<double> &times) {
        std::sort(times.begin(), times.end());
        std::printf("%s, %d runs: min %.1f ms, median %.1f ms, max %.1f ms (target < 1000 ms)\n", what, runs,
                    times.front(), times[times.size() / 2], times.back());
        return times[times.size() / 2];
    };
    const double medianFirst = report("first start to main window shown (delivered database)", first);
    const double medianLater = report("later start to main window shown", later);
    return medianFirst < 1000 && medianLater < 1000 ? 0 : 2;
}
