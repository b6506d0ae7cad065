#pragma once
// Turns between the program's connections to one database file, on this
// workstation and on others that reach the file over a share. SQLite lets a
// waiting connection only poll for the lock; beside a connection that
// commits back to back, a poll seldom lands in the moment between two
// commits. So a waiting connection makes itself known in "<database>.turns"
// beside the file (a shared lock on its first byte, held through an open of
// its own, so the connections of one process see each other's too, and gone
// with the process however it ends), and a connection about to begin its
// next write transaction first lets a known waiter in; a long read of the
// program gives its lock up between two statements for one (a writer's
// commit waits for every read to end). A program that is no connection of
// this layer (a plain SQLite tool) is waited for as before.
//
// The file is only ever locked, never written. Where it can't be opened (a
// read-only folder without it, a full disk) waits are as before.

#include <QString>

#include <chrono>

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

    // This connection waits for another's lock: known until withdrawn.
    void Announce();
    // It got the lock or gave up (or its connection closes).
    void Withdraw();
    bool Announced() const { return m_announced; }
    // Whether another connection is known to wait. Read-only.
    bool OthersWaiting();

    // Before a write transaction: while another connection is known to wait,
    // pauses (through the open action's allowance) until it has taken its
    // turn, at most kYieldMs. A waiter that doesn't take its turn through
    // kStaleYields such pauses in a row (a process stopped mid-wait) is
    // passed over until no one is known to wait.
    void LetWaitersIn();

    // Between two statements of a long read: true when it should give its
    // lock up now for a known waiter. The same waiter is passed over after
    // kStaleYields turns in a row that it let pass (ReadTurnEnded), until
    // no one is known to wait.
    bool ReadTurnDue();
    // The read has its lock again after a turn; taken: the file changed in
    // the turn (a waiter committed in it).
    void ReadTurnEnded(bool taken);

    static constexpr int kYieldMs = 60;
    static constexpr int kStaleYields = 3;

private:
    // The file open, or opened now when it is there (make: made when not);
    // tried again at most once a second where it isn't.
    bool Ready(bool make);

    QString m_path;
    int m_fd = -1;
    bool m_announced = false;
    int m_fullYields = 0;   // pauses or read turns in a row the known waiter let pass
    std::chrono::steady_clock::time_point m_lastTry{};    // to open it
    std::chrono::steady_clock::time_point m_lastMake{};   // to make it
};

} // namespace vlt::db
