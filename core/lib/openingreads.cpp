#include "core/lib/openingreads.h"

#include "core/lib/errorseam.h"
#include "core/lib/texts.h"

#include <utility>

namespace vlt {

namespace {

thread_local int t_openings = 0;

// The failures noted on this thread, as the lock's watch counts its stops:
// every opening under way sees one noted inside it.
struct NotedFailures
{
    quint64 count = 0;
    std::optional<db::DbError> latest;
};
thread_local NotedFailures t_failed;

constexpr int kBusyTitle = 1203;
constexpr int kErrorTitle = 30;

// The change committed just before the reads under way, while they show it.
thread_local std::optional<ChangeKind> t_committed;

// Tells a read that a lock stopped (locked) or that failed otherwise.
void TellNotReadAs(int what, const std::exception &failure, bool locked)
{
    const QString title = GetText(locked ? kBusyTitle : kErrorTitle);
    if (!t_committed) {
        ReportError(title, locked ? LockStopMessage(what, failure) : ReadFailureNotice(what, failure));
        return;
    }
    // What runs while the message waits is no read of the change.
    const std::optional<ChangeKind> committed = std::exchange(t_committed, std::nullopt);
    ReportError(title, ReadBackMessage(*committed, what, failure, locked));
    t_committed = committed;
}

} // namespace

OpeningReads::OpeningReads(int what) : m_what(what), m_failedSince(t_failed.count)
{
    ++t_openings;
    try {
        m_reads.emplace();
    } catch (const std::exception &) {
        // Without a connection the reads fail on their own, each as it comes.
    }
}

OpeningReads::~OpeningReads()
{
    --t_openings;
}

bool OpeningReads::Active()
{
    return t_openings > 0;
}

bool OpeningReads::Stopped() const
{
    return m_watch.Stopped() || t_failed.count != m_failedSince;
}

void OpeningReads::Failed(const std::exception &failure)
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&failure);
    if (dbError && db::IsLockStop(dbError->code()))
        return;
    ++t_failed.count;
    t_failed.latest = dbError ? *dbError : db::DbError(0, QString::fromUtf8(failure.what()));
}

bool OpeningReads::TellStopped()
{
    if (!Stopped())
        return false;
    // No other workstation's save waits for the message.
    m_reads.reset();
    if (!m_told && t_openings == 1) {
        if (m_watch.Stopped())
            TellNotReadAs(m_what, m_watch.Failure(), true);
        else
            TellNotReadAs(m_what, *t_failed.latest, false);
    }
    m_told = true;
    return true;
}

ReadsAfterCommit::ReadsAfterCommit(ChangeKind kind) : m_outer(t_committed)
{
    t_committed = kind;
}

ReadsAfterCommit::~ReadsAfterCommit()
{
    t_committed = m_outer;
}

void TellLockStop(int what, const db::DbError &failure)
{
    if (!OpeningReads::Active())
        TellNotReadAs(what, failure, true);
}

void TellNotRead(int what, const db::DbError &failure)
{
    if (db::IsLockStop(failure.code()))
        TellLockStop(what, failure);
    else
        TellNotReadAs(what, failure, false);
}

} // namespace vlt
