#include "core/lib/upkeep.h"

#include "core/lib/database.h"
#include "core/lib/fixedrows.h"
#include "core/lib/searchindex.h"
#include "core/lib/settings.h"
#include "core/lib/windowcondition.h"
#include "platform/base/variant.h"
#include "platform/db/connection.h"

#include <array>
#include <exception>

namespace vlt {

namespace {

constexpr std::array kJobs = {UpkeepJob::SearchIndex, UpkeepJob::LengthIndex, UpkeepJob::GuestInformation,
                              UpkeepJob::WizardFlag};
std::array<bool, kJobs.size()> s_due{};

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
    }
    return "";
}

void Work(UpkeepJob job, bool quietMoment, const UpkeepProgress &progress)
{
    switch (job) {
    case UpkeepJob::SearchIndex:
        // The one-time build of a missing index belongs to the start.
        if (!quietMoment)
            EnsureSearchIndex(progress);
        else if (HasSearchIndex(*RequireConnection()))
            CatchUpSearchIndex(*RequireConnection());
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
    }
}

// Runs work on the current connection without waiting for another
// program's lock: a statement that meets one fails at once as busy.
void WithoutWaiting(const std::function<void()> &work)
{
    const std::shared_ptr<db::Connection> connection = CurrentConnection();
    if (!connection) {
        work();
        return;
    }
    struct Restore
    {
        db::Connection &connection;
        int timeout;
        ~Restore() { connection.SetBusyTimeout(timeout); }
    } restore{*connection, connection->BusyTimeout()};
    connection->SetBusyTimeout(0);
    work();
}

bool Try(UpkeepJob job, bool quietMoment, const UpkeepProgress &progress = {})
{
    bool done = false;
    try {
        WithoutWaiting([&] { Work(job, quietMoment, progress); });
        done = true;
    } catch (const std::exception &e) {
        // Another workstation's lock is the usual reason, and no fault.
        if (!IsBusyError(e))
            qWarning("Upkeep of the %s left for later: %s", NameOf(job), e.what());
    }
    s_due[size_t(job)] = !done;
    return done;
}

} // namespace

bool TryUpkeep(UpkeepJob job, const UpkeepProgress &progress)
{
    return Try(job, false, progress);
}

bool UpkeepDue(UpkeepJob job)
{
    return s_due[size_t(job)];
}

bool RunUpkeep()
{
    if (!CurrentConnection())
        return false;
    bool allDone = true;
    for (const UpkeepJob job : kJobs)
        if (job == UpkeepJob::SearchIndex || UpkeepDue(job))
            allDone = Try(job, true) && allDone;
    return allDone;
}

void ResetUpkeep()
{
    s_due.fill(false);
}

} // namespace vlt
