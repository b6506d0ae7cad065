#include "core/ui/runwrites.h"

#include "core/lib/database.h"
#include "core/lib/openingreads.h"
#include "core/lib/recordbinding.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"

namespace vlt {

namespace {

// Nothing was changed: the row was changed or deleted since it was shown.
void TellConflict(const RecordConflict &conflict, QWidget *owner)
{
    ShowInfoDialog(ConflictTitle(conflict.deleted()), GetText(conflict.deleted() ? 1261 : 1260), owner);
}

} // namespace

bool RunWrites(ChangeKind kind, const std::function<void()> &writes, int failTitle, QWidget *owner,
               const std::function<void(const RecordConflict &)> &onConflict)
{
    const db::ActionDeadline action;
    try {
        db::TransactionScope scope(RequireConnection());
        writes();
        scope.Commit();
    } catch (const RecordConflict &conflict) {
        if (onConflict)
            onConflict(conflict);
        else
            TellConflict(conflict, owner);
        return false;
    } catch (const std::exception &e) {
        // Nothing of the writes stays; when another workstation was busy the
        // user can simply try again, on a full disk once there is room.
        ShowErrorDialog(GetText(FailedChangeTitle(e, failTitle)), DescribeError(e, kind), owner);
        return false;
    }
    return true;
}

bool RunListedChange(ChangeKind kind, const std::function<void()> &writes, int failTitle, QWidget *owner,
                     const std::function<void()> &requery)
{
    const bool committed = RunWrites(kind, writes, failTitle, owner, [&](const RecordConflict &conflict) {
        TellConflict(conflict, owner);
        requery();
    });
    if (committed) {
        const ReadsAfterCommit done(kind);
        requery();
    }
    return committed;
}

QString ConflictTitle(bool deleted)
{
    return GetText(deleted ? 1400 : 1200);
}

} // namespace vlt
