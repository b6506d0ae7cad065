#pragma once
// The upkeep of the database file that no user waits for: the search index
// (built where the file has none, and taking in the reservations saved since
// it last caught up, on any workstation), the length index of a file made
// without it, the delivered guest-information texts in the active language,
// the settings row's mark that the first-run chain is over, and the settings
// row read into the running program after a save whose read back failed
// (TakeInSettings). Each is
// tried without waiting for another workstation's lock, but the search
// index's parts at a quiet moment wait briefly for one (SearchIndexPartWaitMs),
// so they find the gaps between another workstation's saves. What meets a lock stays
// due, and the program tries it again at its next quiet moment (RunUpkeep).
// Until the index is built and caught up, the reservations not in it are
// candidates of every search, so a late build never changes what a search
// finds.

#include "core/lib/searchindex.h"

#include <QString>

#include <functional>

namespace vlt {

enum class UpkeepJob { SearchIndex, LengthIndex, GuestInformation, WizardFlag, Settings };

// Runs the job now; true when it is done. It is due afterwards exactly when
// it is not (a lock it met, any other error, which is logged, never shown,
// or for the search index the start's allowance running low). The search
// index's job is the start's: all of its parts, while the start's action
// keeps half of its allowance of waiting (the main window's load needs the
// rest), telling its progress (searchindex.h); a part that meets another
// workstation's lock leaves the rest to the quiet moments at once.
using UpkeepProgress = SearchIndexProgress;
bool TryUpkeep(UpkeepJob job, const UpkeepProgress &progress = {});
// Whether the job was left undone when last tried.
bool UpkeepDue(UpkeepJob job);
// Leaves the job to the quiet moments: a write of it that failed elsewhere.
void LeaveUpkeepDue(UpkeepJob job);

// What was in force before the settings were loaded, for the steps after.
struct SettingsBefore
{
    QString languageName;
    bool useUserManagement = false;
};
// The steps that follow a load of the settings in the running program (the
// language on the open forms, the main window, user management);
// atQuietMoment: nobody is at the desk, so what asks or tells the user
// waits for the user's return.
using SettingsTaken = std::function<void(const SettingsBefore &before, bool atQuietMoment)>;
// Loads the stored settings into the running program (LoadSettings, the row's
// language) and runs taken. A load that fails (another workstation's lock,
// any other error) leaves the settings in force as they were and raises its
// failure for the caller to tell; the quiet moments then load them and run
// taken once the row can be read, but not before the first-run mark is
// stored (a row still without it would start the chain again). A load that
// succeeds drops one left for later; while the mark's write is left for
// later, it keeps the chain over all the same (HideWizard).
void TakeInSettings(SettingsTaken taken);
// The settings left for later, tried now without waiting, after the
// first-run mark; true when they were taken in.
bool TakeInSettingsLeft();

// What a quiet moment's upkeep left: nothing; more of the search index's
// work, which the quiet moment goes on with (ContinueUpkeep); a part of it
// that found no turn (another workstation's lock), tried again after the
// pause between parts while the moment lasts; or work that failed (a full
// disk among others), for the next quiet moment.
enum class UpkeepLeft { Nothing, More, NoTurn, Due };
// The quiet moment's upkeep: every job due, and one part of the search
// index's work in any case (other workstations note their saves all day).
UpkeepLeft RunUpkeep();
// The search index's next part while the quiet moment lasts.
UpkeepLeft ContinueUpkeep();
// Nothing is due (a test's fresh start), and nothing was told.
void ResetUpkeep();

// A search index's part that found no room on the disk is told once per
// run: the title and message in the user's language (with the database's
// words on the detail line), handed out once; empty while there is none to
// tell or it was told.
struct UpkeepNotice
{
    QString title;
    QString message;
    bool IsEmpty() const { return message.isEmpty(); }
};
UpkeepNotice TakeUpkeepNotice();
bool UpkeepNoticeWaiting();

} // namespace vlt
