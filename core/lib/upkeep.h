#pragma once
// The upkeep of the database file that no user waits for: the search index
// taking in the reservations saved since it last caught up (on any
// workstation), the length index of a file made without it, the delivered
// guest-information texts in the active language, and the settings row's
// mark that the first-run chain is over. Each is tried without waiting for
// another workstation's lock: what meets one stays due, and the program tries
// it again, as cheaply, at its next quiet moment (RunUpkeep). Until the index
// has caught up, the keys noted for it are candidates of every search, so a
// late catch-up never changes what a search finds.

#include <QtGlobal>

#include <functional>

namespace vlt {

enum class UpkeepJob { SearchIndex, LengthIndex, GuestInformation, WizardFlag };

// Runs the job now; true when it is done. It is due afterwards exactly when
// it failed (a lock it met, or any other error, which is logged, never
// shown). The search index's job adds the index to a file made without it
// (once, at the start, telling its progress) and otherwise catches it up.
using UpkeepProgress = std::function<void(qint64 done, qint64 total)>;
bool TryUpkeep(UpkeepJob job, const UpkeepProgress &progress = {});
// Whether the job failed when last tried.
bool UpkeepDue(UpkeepJob job);
// The quiet moment's upkeep: every job due, and the search index's catch-up
// in any case (other workstations note their saves all day); never the
// index's one-time build, which takes long on a large file. True when
// nothing is left due.
bool RunUpkeep();
// Nothing is due (a test's fresh start).
void ResetUpkeep();

} // namespace vlt
