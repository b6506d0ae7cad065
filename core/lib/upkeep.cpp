#include "core/lib/upkeep.h"

#include "core/lib/database.h"
#include "core/lib/fixedrows.h"
#include "core/lib/searchindex.h"
#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/settings.h"
#include "core/lib/shutdowncopy.h"
#include "core/lib/texts.h"
#include "core/lib/windowcondition.h"
#include "platform/base/variant.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace vlt {

namespace {

// The settings come after the first-run mark, which they read.
constexpr std::array kJobs = {UpkeepJob::SearchIndex, UpkeepJob::LengthIndex, UpkeepJob::GuestInformation,
                              UpkeepJob::WizardFlag, UpkeepJob::Settings};
std::array<bool, kJobs.size()> s_due{};
// The steps after the settings' load left for later.
SettingsTaken s_settingsTaken;

// Why the last try left its job undone.
enum class Failure { None, Busy, NoRoom, Other };
Failure s_failure = Failure::None;
// The database's words of the first part that found no room, until told.
QString s_noRoom;
bool s_noRoomTold = false;

const char *NameOf(UpkeepJob job)
{
    switch (job) {
    case UpkeepJob::SearchIndex:
        return "search index";
    case UpkeepJob::LengthIndex:
        return "length index";
    case UpkeepJob::GuestInformation:
        return "guest information";
    case UpkeepJob::WizardFlag:
        return "wizard flag";
    case UpkeepJob::Settings:
        return "settings";
    }
    return "";
}

// The jobs but the search index's, whose work goes in parts.
void Work(UpkeepJob job)
{
    switch (job) {
    case UpkeepJob::SearchIndex:
        return;
    case UpkeepJob::LengthIndex:
        EnsureLengthIndex();
        return;
    case UpkeepJob::GuestInformation:
        TranslateDeliveredGuestInfo(OnFailure::Raise);
        return;
    case UpkeepJob::WizardFlag:
        WriteSetting(QStringLiteral("HideWizard"), Variant(1));
        return;
    case UpkeepJob::Settings:
        LoadSettings(LanguageOverride::Drop);
        return;
    }
}

SettingsBefore SettingsInForce()
{
    return {G().LanguageName, G().UseUserManagement};
}

// Runs the job's work (true when nothing of it is left) and notes whether
// it stays due.
bool Try(UpkeepJob job, int waitMs, const std::function<bool()> &work)
{
    bool done = false;
    s_failure = Failure::None;
    try {
        const NoWaitForLocks bounded(waitMs);
        done = work();
    } catch (const std::exception &e) {
        // Another workstation's lock is the usual reason, and no fault.
        s_failure = IsBusyError(e) ? Failure::Busy : Failure::Other;
        if (s_failure == Failure::Other)
            qWarning("Upkeep of the %s left for later: %s", NameOf(job), e.what());
        // Every part would fail alike until there is room: the user is told.
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        if (job == UpkeepJob::SearchIndex && dbError && IsNoRoom(dbError->code(), true)) {
            s_failure = Failure::NoRoom;
            if (s_noRoom.isEmpty())
                s_noRoom = dbError->description();
        }
    }
    s_due[size_t(job)] = !done;
    return done;
}

// The start's search index work leaves half of the start's allowance of
// waiting to what comes after it.
bool StartAllowanceLeft()
{
    const qint64 left = db::ActionDeadline::RemainingMs();
    return left < 0 || left > db::ActionDeadline::Bound() / 2;
}

} // namespace

bool TryUpkeep(UpkeepJob job, const UpkeepProgress &progress)
{
    // The start's parts wait for no other workstation's lock: beside one
    // that saves, finding a gap could cost the start a part's whole wait,
    // and what is left the quiet moments do (searches stay exact meanwhile).
    if (job == UpkeepJob::SearchIndex)
        return Try(job, 0, [&] { return UpdateSearchIndex(*RequireConnection(), progress, StartAllowanceLeft); });
    const SettingsBefore before = SettingsInForce();
    const bool done = Try(job, 0, [job] {
        Work(job);
        return true;
    });
    if (done && job == UpkeepJob::Settings)
        if (const SettingsTaken taken = std::exchange(s_settingsTaken, {}))
            taken(before, true);
    return done;
}

bool UpkeepDue(UpkeepJob job)
{
    return s_due[size_t(job)];
}

void LeaveUpkeepDue(UpkeepJob job)
{
    s_due[size_t(job)] = true;
}

void TakeInSettings(SettingsTaken taken)
{
    const SettingsBefore before = SettingsInForce();
    try {
        LoadSettings(LanguageOverride::Drop);
    } catch (...) {
        s_settingsTaken = std::move(taken);
        LeaveUpkeepDue(UpkeepJob::Settings);
        throw;
    }
    s_settingsTaken = {};
    s_due[size_t(UpkeepJob::Settings)] = false;
    // A row whose first-run mark is still to be stored reads without it: the
    // chain, over for this run, would start again.
    if (UpkeepDue(UpkeepJob::WizardFlag))
        G().HideWizard = true;
    if (taken)
        taken(before, false);
}

UpkeepLeft RunUpkeep()
{
    // Nobody waits for it: no hourglass, and what is typed meanwhile counts.
    const db::BackgroundWaits background;
    if (!CurrentConnection())
        return UpkeepLeft::Due;
    bool allDone = true;
    for (const UpkeepJob job : kJobs)
        if (job != UpkeepJob::SearchIndex && job != UpkeepJob::Settings && UpkeepDue(job))
            allDone = TryUpkeep(job) && allDone;
    if (UpkeepDue(UpkeepJob::Settings))
        allDone = TakeInSettingsLeft() && allDone;
    const UpkeepLeft index = ContinueUpkeep();
    return index == UpkeepLeft::Nothing && !allDone ? UpkeepLeft::Due : index;
}

UpkeepLeft ContinueUpkeep()
{
    const db::BackgroundWaits background;
    if (!CurrentConnection())
        return UpkeepLeft::Due;
    bool more = false;
    const bool done = Try(UpkeepJob::SearchIndex, SearchIndexPartWaitMs, [&more] {
        more = UpdateSearchIndexPart(*RequireConnection());
        return !more;
    });
    if (done)
        return UpkeepLeft::Nothing;
    if (more)
        return UpkeepLeft::More;
    return s_failure == Failure::Busy ? UpkeepLeft::NoTurn : UpkeepLeft::Due;
}

bool TakeInSettingsLeft()
{
    const db::BackgroundWaits background;
    if (!UpkeepDue(UpkeepJob::Settings) || !CurrentConnection())
        return false;
    // A row still without the mark would start the first-run chain again.
    if (UpkeepDue(UpkeepJob::WizardFlag) && !TryUpkeep(UpkeepJob::WizardFlag))
        return false;
    return TryUpkeep(UpkeepJob::Settings);
}

void ResetUpkeep()
{
    s_due.fill(false);
    s_settingsTaken = {};
    s_noRoom.clear();
    s_noRoomTold = false;
}

bool UpkeepNoticeWaiting()
{
    return !s_noRoom.isEmpty() && !s_noRoomTold;
}

UpkeepNotice TakeUpkeepNotice()
{
    if (s_noRoom.isEmpty() || s_noRoomTold)
        return {};
    s_noRoomTold = true;
    const QString path = QDir::toNativeSeparators(G().DbConnection ? G().DbConnection->Path() : G().DbPath);
    return {GetText(1740), GetText(1741, path, DetailLine(s_noRoom))};
}

} // namespace vlt
