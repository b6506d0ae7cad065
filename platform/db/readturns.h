#pragma once
// The turns a long read gives (ReadScope::Turns::Given): a writer's commit
// waits for every read of the file to end, so between two of its
// statements such a read gives its lock up for a connection known to wait
// (turns.h) or, after a read, for one that writes, and takes it again at
// its next read. What it gave and what it saw then is kept here; the
// connection tells the facts (the file's count of changes, who waits or
// writes) and does the giving.
//
//             Begin(gives)                   Hold()
//   [off] -----------------> [holding] -----------> [held]   no turns while
//     ^                       |      ^  <-----------         a scope inside
//     |                       |      |    Release()          needs one state
//     |      Give(forWaiter): |      | Retaken(version): its next
//     |      between two      |      | statement holds the lock again
//     |      statements       v      |
//     +--------------------- [given] +
//            End(), from any state
//
// Retaken tells whether another connection committed while the lock was
// given (the count changed): from then on the read gives its lock up after
// each read while any write is under way, since that writer commits now
// and then. It also says whether the turn was a waiter's, whose end the
// turns' file counts (TurnFile::ReadTurnEnded).

namespace vlt::db {

class ReadTurns
{
public:
    // A read of its own began; gives: it may give its lock up.
    void Begin(bool gives);
    void End() { m_gives = false; }

    // A scope inside that needs the read's one state lasts.
    void Hold() { ++m_holds; }
    void Release() { --m_holds; }

    // The read may give its lock up now (no scope inside holds it).
    bool Gives() const { return m_gives && m_holds == 0; }

    // Between two statements with the lock held: version is the file's
    // count of changes now. True when the lock had been given for a known
    // waiter, whose turn this ends.
    bool Retaken(unsigned int version);
    // Another connection committed in a turn of this read.
    bool WritesSeen() const { return m_writesSeen; }
    // The lock goes now, for a known waiter or for a writer.
    void Give(bool forWaiter, unsigned int version);

private:
    bool m_gives = false;          // a read of Turns::Given is open
    int m_holds = 0;               // scopes inside it that need its one state
    bool m_given = false;          // it gave its lock up
    bool m_forWaiter = false;      // and for a known waiter
    bool m_writesSeen = false;     // another connection committed in a turn
    unsigned int m_versionAtTurn = 0;   // the file's count of changes then
};

} // namespace vlt::db
