#include "core/ui/runwrites.h"

#include "core/lib/database.h"
#include "core/lib/recordbinding.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"

namespace vlt {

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
            ShowInfoDialog(ConflictTitle(conflict.deleted()), GetText(conflict.deleted() ? 1261 : 1260), owner);
        return false;
    } catch (const std::exception &e) {
        // Nothing of the writes stays; when another workstation was busy the
        // user can simply try again, on a full disk once there is room.
        ShowErrorDialog(GetText(FailedChangeTitle(e, failTitle)), DescribeError(e, kind), owner);
        return false;
    }
    return true;
}

QString ConflictTitle(bool deleted)
{
    return GetText(deleted ? 1400 : 1200);
}

} // namespace vlt
