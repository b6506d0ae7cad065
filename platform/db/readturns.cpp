/*
 * Records whether a read's lock was given up and the file's change count at that moment. Retaken
 * compares against that count, and once a commit is seen it stays seen until the next Begin.
 */
#include "platform/db/readturns.h"

namespace vlt::db {

void ReadTurns::Begin(bool gives)
{
    m_gives = gives;
    m_given = false;
    m_forWaiter = false;
    m_writesSeen = false;
}

bool ReadTurns::Retaken(unsigned int version)
{
    if (!m_given)
        return false;
    m_given = false;
    m_writesSeen = m_writesSeen || version != m_versionAtTurn;
    const bool waiters = m_forWaiter;
    m_forWaiter = false;
    return waiters;
}

void ReadTurns::Give(bool forWaiter, unsigned int version)
{
    m_given = true;
    m_forWaiter = forWaiter;
    m_versionAtTurn = version;
}

} // namespace vlt::db
