#pragma once
// The waits for other programs' locks that a part of a test made on its
// thread, by the deadline's own count: an allowance is shown held by what
// was waited, never by the time the part took (on a busy machine that holds
// other work too).
//
//   const fixture::WaitSpan span;
//   ... an action that meets a held lock ...
//   QVERIFY(span.Waits() > 0);
//   QVERIFY2(span.WithinAllowance(bound), qPrintable(span.Describe()));

#include "platform/db/actiondeadline.h"

#include <QString>

namespace fixture {

class WaitSpan
{
public:
    WaitSpan() : m_before(vlt::db::ActionDeadline::ThreadTally()) {}

    qint64 Waits() const { return Now().waits - m_before.waits; }
    qint64 WaitedMs() const { return (Now().waitedUs - m_before.waitedUs) / 1000; }

    // Every wait began while the allowance lasted: the waits before the
    // latest took less than it in all. Two allowances (a statement waiting
    // on its own after the action's was used up) take more.
    bool WithinAllowance(int allowanceMs) const
    {
        const auto now = Now();
        if (now.waits == m_before.waits)
            return true;
        return now.waitedUs - m_before.waitedUs - now.latestUs < qint64(allowanceMs) * 1000;
    }
    // The allowance was waited through (but for the moments between the
    // waits, when the lock is asked for again): the lock stayed held.
    bool UsedUp(int allowanceMs) const { return WaitedMs() >= allowanceMs - allowanceMs / 10; }

    QString Describe() const
    {
        const auto now = Now();
        return QStringLiteral("%1 waits, %2 ms in all, the latest %3 ms")
            .arg(now.waits - m_before.waits)
            .arg((now.waitedUs - m_before.waitedUs) / 1000.0, 0, 'f', 1)
            .arg(now.latestUs / 1000.0, 0, 'f', 1);
    }

private:
    static vlt::db::ActionDeadline::Tally Now() { return vlt::db::ActionDeadline::ThreadTally(); }
    vlt::db::ActionDeadline::Tally m_before;
};

} // namespace fixture
