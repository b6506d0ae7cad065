#pragma once
// Another workstation saving reservations non-stop on a thread of its own
// until stopped: one reservation with its object per transaction, through a
// connection that waits for locks as the program does. It notes when each
// save began and when it committed, for what the saver waited beside other
// work on the same file.

#include "bench/core/benchdb.h"
#include "platform/base/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace benchdb {

class NonStopSaver
{
public:
    using Clock = std::chrono::steady_clock;
    // HoldsProgramLock: it also holds the program's shared lock file, as a
    // running program does (a compaction elsewhere waits for it).
    enum class Lock { None, HoldsProgramLock };

    explicit NonStopSaver(const QString &db, Lock lock = Lock::None) : m_db(db), m_lock(lock)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~NonStopSaver() { Stop(); }
    NonStopSaver(const NonStopSaver &) = delete;
    NonStopSaver &operator=(const NonStopSaver &) = delete;

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int Saves() const { return m_saves; }
    // Saves that found the file busy beyond their wait.
    int Failed() const { return m_failed; }

    // How long each save took, its waits included, in ms.
    std::vector<double> SaveTimes() const
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        std::vector<double> times;
        times.reserve(m_saved.size());
        for (const auto &[begun, committed] : m_saved)
            times.push_back(std::chrono::duration<double, std::milli>(committed - begun).count());
        return times;
    }

    // Waits until a save committed after the moment (30 s at most).
    bool CommittedAfter(Clock::time_point moment) const
    {
        for (int i = 0; i < 3000; ++i) {
            {
                const std::lock_guard<std::mutex> guard(m_mutex);
                if (!m_saved.empty() && m_saved.back().second > moment)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The longest time between two commits in a row that overlaps the span,
    // in ms: the longest a save waited (or took) while the span lasted.
    double LongestGap(Clock::time_point from, Clock::time_point to) const
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        double longest = 0;
        for (std::size_t i = 1; i < m_saved.size(); ++i)
            if (m_saved[i].second > from && m_saved[i - 1].second < to)
                longest = std::max(
                    longest, std::chrono::duration<double, std::milli>(m_saved[i].second - m_saved[i - 1].second).count());
        return longest;
    }

private:
    void Run()
    {
        int lock = -1;
        if (m_lock == Lock::HoldsProgramLock) {
            lock = ::open(QFile::encodeName(m_db + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0666);
            if (lock >= 0)
                ::flock(lock, LOCK_SH);
        }
        auto conn = vlt::db::Connection::Open(m_db, 5000);
        auto reservation = conn->PrepareStatement(QStringLiteral(
            "INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, ListClient, Persons, Active, "
            "RepParentID, Recurrency) VALUES (?, ?, ?, 'Kunde Nebenher', 2, 1, 0, 1)"));
        auto object = conn->PrepareStatement(
            QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (1, ?)"));
        for (int i = 0; !m_stop; ++i) {
            const Clock::time_point begun = Clock::now();
            try {
                vlt::db::TransactionScope scope(*conn);
                const qint64 id =
                    conn->OpenRecordset(QStringLiteral("SELECT Max(ReservationID) FROM tbl_Reservations"))
                        ->Field(0)
                        .toInteger()
                    + 1;
                const double day = AtHour(FirstDay + i % Days, 8 + i % 12);
                reservation->Execute({vlt::Variant(id), vlt::Variant(day), vlt::Variant(day + 2.0 / 24.0)});
                object->Execute({vlt::Variant(id)});
                scope.Commit();
            } catch (const std::exception &) {
                // Busy beyond its wait: the next save.
                ++m_failed;
                continue;
            }
            ++m_saves;
            const std::lock_guard<std::mutex> guard(m_mutex);
            m_saved.emplace_back(begun, Clock::now());
        }
        conn->Close();
        if (lock >= 0)
            ::close(lock);
    }

    QString m_db;
    Lock m_lock;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_saves{0};
    std::atomic<int> m_failed{0};
    mutable std::mutex m_mutex;
    // Each save that committed: when it began, when it committed.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> m_saved;
};

} // namespace benchdb
