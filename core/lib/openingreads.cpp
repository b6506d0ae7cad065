#include "core/lib/openingreads.h"

#include "core/lib/errorseam.h"
#include "core/lib/texts.h"

namespace vlt {

namespace {

thread_local int t_openings = 0;

constexpr int kBusyTitle = 1203;
constexpr int kErrorTitle = 30;

} // namespace

OpeningReads::OpeningReads(int what) : m_what(what)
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

bool OpeningReads::TellStopped()
{
    if (!Stopped())
        return false;
    // No other workstation's save waits for the message.
    m_reads.reset();
    if (!m_told && t_openings == 1)
        ReportError(GetText(kBusyTitle), LockStopMessage(m_what, m_watch.Failure()));
    m_told = true;
    return true;
}

void TellLockStop(int what, const db::DbError &failure)
{
    if (!OpeningReads::Active())
        ReportError(GetText(kBusyTitle), LockStopMessage(what, failure));
}

void TellNotRead(int what, const db::DbError &failure)
{
    if (db::IsLockStop(failure.code()))
        TellLockStop(what, failure);
    else
        ReportError(GetText(kErrorTitle), ReadFailureNotice(what, failure));
}

} // namespace vlt
