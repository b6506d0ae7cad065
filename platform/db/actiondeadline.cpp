#include "platform/db/actiondeadline.h"

#include <atomic>

namespace vlt::db {

namespace {

std::atomic<int> s_boundMs{ActionDeadline::DefaultBoundMs};

struct ActionState
{
    int depth = 0;
    qint64 waitedMs = 0;
};
thread_local ActionState t_action;

} // namespace

ActionDeadline::ActionDeadline(Kind kind) : m_kind(kind)
{
    if (kind == New) {
        m_savedDepth = t_action.depth;
        m_savedWaited = t_action.waitedMs;
        t_action = ActionState();
    }
    if (t_action.depth++ == 0)
        t_action.waitedMs = 0;
}

ActionDeadline::~ActionDeadline()
{
    --t_action.depth;
    if (m_kind == New) {
        t_action.depth = m_savedDepth;
        t_action.waitedMs = m_savedWaited;
    }
}

void ActionDeadline::SetBound(int milliseconds)
{
    s_boundMs = milliseconds < 0 ? 0 : milliseconds;
}

int ActionDeadline::Bound()
{
    return s_boundMs;
}

bool ActionDeadline::Active()
{
    return t_action.depth > 0;
}

qint64 ActionDeadline::RemainingMs()
{
    if (t_action.depth == 0)
        return -1;
    const qint64 left = qint64(s_boundMs) - t_action.waitedMs;
    return left < 0 ? 0 : left;
}

void ActionDeadline::NoteWait(qint64 milliseconds)
{
    if (t_action.depth > 0)
        t_action.waitedMs += milliseconds;
}

} // namespace vlt::db
