/*
 * Fills the lower layers' seams with this library's functions: the text lookup, the error wording
 * and the query openers the lists use.
 */
#include "core/lib/seams.h"

#include "core/lib/database.h"
#include "core/lib/errorseam.h"
#include "core/lib/openingreads.h"
#include "core/lib/texts.h"
#include "platform/base/seams.h"
#include "platform/db/programqueries.h"

namespace vlt {

void InstallCoreSeams()
{
    InstallTextSource(&TableText);
    InstallErrorWording(&UserErrorMessage);
    // The three functions go in as one braced set.
    db::InstallProgramQueries({&OpenRecordset, &OpenRecordsetAndOr, &TellLockStop});
}

} // namespace vlt
