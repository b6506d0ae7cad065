#pragma once
// The copies of the database the shutdown leaves beside it: "<name>_bak.mdb",
// the last sound copy, and "<name>_bak.mdb.new", the copy of the last
// shutdown, which the next start checks (seconds on a large file, so after
// the main window shows and off its thread) before it takes the sound one's
// place; and the note of a shutdown whose copy found no room on the disk.

#include <QString>

#include <stop_token>

namespace vlt {

// The last sound copy "<name>_bak.mdb" of the database at dbPath.
QString BackupCopyOf(const QString &dbPath);

// The copy the last shutdown left ("<name>_bak.mdb.new"), checked by SQLite's
// quick check under a name of this host and process
// ("<name>_bak.mdb.check-<host>-<process id>"), so a copy another
// workstation's shutdown writes meanwhile waits for the next start:
// - Sound: it has replaced "<name>_bak.mdb".
// - Damaged: it is removed; the last sound copy stays.
// - Stopped: a stop was asked for on stop (the shutdown); the copy is
//   "<name>_bak.mdb.new" again for the next start, or, when a newer copy
//   has taken that name meanwhile, removed.
// - None: there was none.
// A check's copy that a process of this host left (it ended before its check
// did) is taken over when no newer copy waits, and removed when one does.
// Those of other hosts and of processes still running are left alone.
enum class ShutdownCopy { None, Sound, Damaged, Stopped };
ShutdownCopy CheckShutdownCopy(const QString &dbPath, std::stop_token stop = {});

// The name the check of the process with that number on this host works
// under.
QString ShutdownCopyCheckName(const QString &dbPath, qint64 pid);

// SQLite's quick check of a database file no one else has open; a file it
// can't even read is no sound one either. A stop on stop ends it (false).
bool FileIsSound(const QString &path, std::stop_token stop = {});

// Whether a failed write (a system error number, or SQLite's result code for
// sqliteCode true) failed for lack of room on the disk.
bool IsNoRoom(int error, bool sqliteCode = false);

// A shutdown copy that found no room on the disk: noted beside the database
// ("<name>_bak.mdb.noroom", an empty file whose time is the quit's) and told
// at once, with the date of the last sound copy. The note stays, and every
// start tells it again once its check of the copy has ended, until a
// shutdown copy has room again and clears it.
void NoteShutdownCopyWithoutRoom(const QString &dbPath);
void ClearShutdownCopyWithoutRoom(const QString &dbPath);
// True when there was a note to tell.
bool TellShutdownCopyWithoutRoom(const QString &dbPath);

} // namespace vlt
