#pragma once
// Another workstation saving non-stop beside a benchmark, and a processor
// load beside it.

#include "bench/core/benchdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <csignal>
#include <sys/prctl.h>

namespace benchdb {

// Another workstation saving reservations non-stop: another process saving
// through the program's own save (bench_saver, built beside the benchmarks),
// one reservation with its object per transaction, holding the program's
// shared lock file as a running program does. Its log tells each save's
// begin and end on the steady clock, which every process of the machine
// shares: what the saver waited beside other work on the same file.
class SaverProcess
{
public:
    using Clock = std::chrono::steady_clock;

    // bareRows: the saver's shortest transactions (bench_saver rows); syncMs:
    // each sync of the file that much slower (bench_saver sync=).
    explicit SaverProcess(const QString &db, bool bareRows = false, int syncMs = 0)
        : m_log(db + QStringLiteral(".saves"))
    {
        QFile::remove(m_log);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments = {db, m_log};
        if (bareRows)
            arguments << QStringLiteral("rows");
        if (syncMs > 0)
            arguments << QStringLiteral("sync=%1").arg(syncMs);
        m_process.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_saver")),
                        arguments);
        while (m_process.state() != QProcess::NotRunning && !m_process.readAllStandardOutput().contains("saving"))
            m_process.waitForReadyRead(30000);
    }
    ~SaverProcess() { Stop(); }
    SaverProcess(const SaverProcess &) = delete;
    SaverProcess &operator=(const SaverProcess &) = delete;

    bool Running() const { return m_process.state() == QProcess::Running; }
    // The saver's peak memory so far (VmHWM), in MB; 0 once it has ended.
    double PeakMB() const { return PeakMemoryMB(pid_t(m_process.processId())); }
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished(5000);
        Read();
    }
    int Saves() { return int(Read().size()); }
    bool CommittedAfter(Clock::time_point moment)
    {
        for (int i = 0; i < 3000; ++i) {
            if (const auto &saved = Read(); !saved.empty() && saved.back().second > moment)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The saves begun between two moments: each one's time from its begin
    // to its commit (ms), those refused, and the commits a second.
    struct Window
    {
        std::vector<double> times;
        int refused = 0;
        double perSecond = 0;
        double longestAtMs = -1;   // when the longest began, from the window's begin
    };
    Window Between(Clock::time_point from, Clock::time_point to)
    {
        Window window;
        double longest = -1;
        for (const auto &[begun, committed] : Read()) {
            if (begun < from || begun >= to)
                continue;
            window.times.push_back(std::chrono::duration<double, std::milli>(committed - begun).count());
            if (window.times.back() > longest) {
                longest = window.times.back();
                window.longestAtMs = std::chrono::duration<double, std::milli>(begun - from).count();
            }
        }
        for (const Clock::time_point begun : m_failedAt)
            window.refused += begun >= from && begun < to;
        const double seconds = std::chrono::duration<double>(to - from).count();
        window.perSecond = seconds > 0 ? double(window.times.size()) / seconds : 0;
        return window;
    }
    double LongestGap(Clock::time_point from, Clock::time_point to)
    {
        const auto &saved = Read();
        double longest = 0;
        for (std::size_t i = 1; i < saved.size(); ++i)
            if (saved[i].second > from && saved[i - 1].second < to)
                longest = std::max(
                    longest, std::chrono::duration<double, std::milli>(saved[i].second - saved[i - 1].second).count());
        return longest;
    }

private:
    // The saves committed so far, read on from where the last read ended.
    const std::vector<std::pair<Clock::time_point, Clock::time_point>> &Read()
    {
        QFile file(m_log);
        if (file.open(QIODevice::ReadOnly) && file.seek(m_read)) {
            while (!file.atEnd()) {
                const QByteArray line = file.readLine();
                if (!line.endsWith('\n'))
                    break;
                m_read += line.size();
                const QList<QByteArray> fields = line.trimmed().split(' ');
                if (fields.size() != 3)
                    continue;
                const auto at = [](const QByteArray &ns) {
                    return Clock::time_point(std::chrono::nanoseconds(ns.toLongLong()));
                };
                if (fields[0] == "f") {
                    m_failedAt.push_back(at(fields[1]));
                    continue;
                }
                m_saved.emplace_back(at(fields[1]), at(fields[2]));
            }
        }
        return m_saved;
    }

    QString m_log;
    QProcess m_process;
    qint64 m_read = 0;
    std::vector<Clock::time_point> m_failedAt;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> m_saved;
};

// A processor load beside a benchmark: busy processes, one a thread each,
// for as long as it lives.
class ProcessorLoad
{
public:
    explicit ProcessorLoad(int threads)
    {
        for (int i = 0; i < threads; ++i) {
            m_burners.push_back(std::make_unique<QProcess>());
            // A benchmark killed midway must not leave its load running.
            m_burners.back()->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
            m_burners.back()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        }
    }
    ~ProcessorLoad()
    {
        for (auto &burner : m_burners) {
            burner->kill();
            burner->waitForFinished(5000);
        }
    }
    ProcessorLoad(const ProcessorLoad &) = delete;
    ProcessorLoad &operator=(const ProcessorLoad &) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> m_burners;
};

} // namespace benchdb
