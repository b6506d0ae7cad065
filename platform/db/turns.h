#pragma once
// Turns between the program's connections to one database file, on this
// workstation and on others that reach the file over a share. SQLite lets a
// waiting connection only poll for the lock; beside a connection that
// commits back to back, a poll seldom lands in the moment between two
// commits. So a waiting connection makes itself known in "<database>.turns"
// beside the file, and a connection about to begin its next write
// transaction first lets the known waiters in; a long read of the program
// gives its lock up between two statements for one (a writer's commit
// waits for every read to end). A program that is no connection of this
// layer (a plain SQLite tool) is waited for as before.
//
// Each waiter is known as itself: a shared lock on a few bytes of its own
// (its slot, drawn anew at each wait), held through an open of its own, so
// the connections of one process see each other's too, and gone with the
// process when it ends. A saver pauses for the waiters it knows until each
// has taken its turn; one that lets kStaleYields whole pauses or read turns
// go by with its mark unchanged (a process stopped mid-wait: a debugger, a
// suspended machine) is passed over, the others not. Its mark is the
// lock's length, which a waiter lengthens at its first ask kMarkMs or more
// after it last did: one that asks, whatever keeps it out (a plain tool's
// write, another waiter's long transaction), changes its mark within any
// two whole pauses and is never passed over; a stopped one that goes on
// changes it at its first ask, and is let in again.
//
// The file is only ever locked, never written. Where it can't be opened (a
// read-only folder without it, a full disk) waits are as before. Deleted or
// replaced while programs run, it is noticed within about a second: each
// connection compares the file it holds with the one at the path before a
// write and while it waits, and meets the others in the new one.

#include <QString>

#include <chrono>
#include <vector>

namespace vlt::db {

class TurnFile
{
public:
    // Opens the file when it is there, and makes it when a wait needs it.
    explicit TurnFile(const QString &databasePath);
    ~TurnFile();
    TurnFile(const TurnFile &) = delete;
    TurnFile &operator=(const TurnFile &) = delete;

    static QString PathOf(const QString &databasePath);
    // Makes the file beside the database where it isn't there yet (the
    // program's start does, as for its lock file); false when it can't.
    static bool Make(const QString &databasePath);

    // This connection waits for another's lock: known as a new waiter
    // until withdrawn (announced already: a new one in its stead).
    void Announce();
    // It asked for the lock in vain: announced at the first ask of a wait;
    // at a later one kMarkMs or more after its mark last changed, the mark
    // changes (one lock request).
    void Waiting();
    // It got the lock or gave up (or its connection closes).
    void Withdraw();
    bool Announced() const { return m_slot >= 0; }
    // Whether another connection is known to wait, passed over or not.
    // For tests.
    bool OthersWaiting();

    // Before a write transaction: pauses (through the open action's
    // allowance) while a known waiter that isn't passed over still waits,
    // at most kYieldMs. A whole pause counts against each waiter still
    // there with its mark unchanged.
    void LetWaitersIn();

    // Between two statements of a long read: true when it should give its
    // lock up now for a known waiter that isn't passed over.
    bool ReadTurnDue();
    // The read has its lock again after such a turn: it counts against
    // each waiter it was given for that is still there unchanged.
    void ReadTurnEnded();

    // A waiter as this connection last saw it: its slot (its first byte)
    // and whether it is passed over. For tests.
    struct Waiter
    {
        qint64 slot = 0;
        bool passedOver = false;
    };
    // The waiters known now, in the order of their slots. For tests.
    std::vector<Waiter> Waiters();
    // This connection's own slot while it is known to wait; -1 when not.
    // For tests.
    qint64 Slot() const { return m_slot; }

    // A waiter asks again at least every 250 ms (a wait's longest pause):
    // a pause of kYieldMs sees each one that asks on time take its turn or
    // fail for another's lock. Its mark changes at least every 250 +
    // kMarkMs ms while it asks, so kStaleYields whole pauses never go by
    // with a live waiter's mark unchanged; a change at most every kMarkMs
    // costs a whole allowance's wait some twenty lock requests.
    static constexpr int kYieldMs = 300;
    static constexpr int kMarkMs = 150;
    static constexpr int kStaleYields = 3;

private:
    struct Seen
    {
        qint64 slot = 0;
        qint64 mark = 0;   // the lock's length
        int letPass = 0;   // whole pauses or read turns it let go by with that mark
    };

    // The file open, or opened now when it is there (make: made when not);
    // tried again at most once a second where it isn't.
    bool Ready(bool make);
    // At most once a second: the file at the path is still the one open;
    // where it was deleted or replaced, the new one is taken (a waiter's
    // announcement moves to it).
    void FollowPath();
    // The waiters in the file now; what was known of them is kept where
    // their marks are unchanged. Each reader of the waiters looks first.
    void Survey();
    std::vector<Seen> Due() const;
    // Each of these let a turn go by: counted on the waiters as last
    // looked at, the count stays where the next look finds one still there
    // with its mark unchanged.
    void CountLetPass(const std::vector<Seen> &givenFor);
    bool Holds(qint64 slot);

    QString m_path;
    int m_fd = -1;
    qint64 m_slot = -1;   // announced: the first byte of this waiter's lock
    qint64 m_mark = 0;    // and its length
    std::chrono::steady_clock::time_point m_marked{};   // when the mark last changed
    std::vector<Seen> m_known;       // by slot
    std::vector<Seen> m_readTurnFor;  // the waiters a read gave its lock up for
    std::chrono::steady_clock::time_point m_lastTry{};    // to open it
    std::chrono::steady_clock::time_point m_lastMake{};   // to make it
    std::chrono::steady_clock::time_point m_lastFollow{};
};

} // namespace vlt::db
