#pragma once
// Changes to the database that several workstations share, run the way the
// user expects: all of them or none, and a clear word when they could not be
// made.

#include "core/lib/errorseam.h"

#include <QString>

#include <functional>

class QWidget;

namespace vlt {

class RecordConflict;

// Runs writes, a change of that kind, in one transaction: all of them or
// none. A row another workstation changed or deleted since it was shown
// (RecordConflict) writes nothing and goes to onConflict; without one the
// user reads that nothing was changed (text 1200 with 1260, or 1400 with 1261
// for a row already gone). Any other failure is reported with the title
// failTitle (1203 when another workstation was busy, 1660 for a full disk)
// and the database's description; on a full disk the words say what was not
// done (nothing saved, deleted or cancelled). True when the writes were
// committed.
bool RunWrites(ChangeKind kind, const std::function<void()> &writes, int failTitle, QWidget *owner,
               const std::function<void(const RecordConflict &)> &onConflict = {});

// A change of rows a list shows (a delete, a cancel), run as RunWrites runs
// it. requery reads the list again once the change is committed, and after
// a conflict, so it shows the rows as they now are. A change refused
// otherwise (another workstation's lock, a full disk, no rights) reads
// nothing again: its message is the action's only one, and the list and
// the row on show stay as they were. True when committed.
bool RunListedChange(ChangeKind kind, const std::function<void()> &writes, int failTitle, QWidget *owner,
                     const std::function<void()> &requery);

// The title of every word about a conflict: 1400 for a row already gone,
// 1200 for one changed.
QString ConflictTitle(bool deleted);

} // namespace vlt
