// Pictures of what the user sees when another workstation takes the
// database right after a save: the venue editor, a venue name typed and an
// object saved, with its message (saved, not read back yet) and then as it
// stays, the name kept; an object deleted, with its message; the
// same of the opening-hours editor, the week's hours typed and a closed day
// saved; and the settings editor's OK, whose settings were saved but could
// not be read back yet. Run by tests/editors/screenshot-editors-keep.sh
// under Xvfb with a window manager; not a test.
//
//   vlt_editorskeepshots <program folder> <picture folder> <suffix>
#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "core/ui/dialogs.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/editorvenues.h"
#include "platform/db/connection.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/form.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "tests/core/app/programshots.h"

#include <memory>
#include <utility>

using namespace vlt;

namespace {

demo::ProgramShots g_shots;

using demo::Wait;

// Another workstation that takes the file alone right after the program's
// next commit, until the message about it is shot and closed.
class LockAfterCommit
{
public:
    LockAfterCommit()
    {
        G().DbConnection->SetStatementObserver([this](const db::Connection::StatementReport &report) {
            if (m_other || !report.sql.trimmed().startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive))
                return;
            m_other = db::Connection::Open(G().DbConnection->Path());
            m_other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        });
        forms::SetModalHandler([this](forms::Form &form) {
            if (auto *dialog = dynamic_cast<frm_Dialog *>(&form)) {
                // A question before the change has its own picture; OK
                // answers it. Before the commit there is no lock to release.
                g_shots.Shot(m_question.isEmpty() ? m_name + QStringLiteral("-message")
                                                  : std::exchange(m_question, QString()));
                Release();
                dialog->btn_OK->PerformClick();
            }
        });
    }
    ~LockAfterCommit()
    {
        Release();
        G().DbConnection->SetStatementObserver({});
        forms::SetModalHandler(nullptr);
    }
    LockAfterCommit(const LockAfterCommit &) = delete;
    LockAfterCommit &operator=(const LockAfterCommit &) = delete;

    // The name of the next message's picture, and of a question's before it.
    QString m_name;
    QString m_question;

private:
    void Release()
    {
        if (m_other)
            m_other->Execute(QStringLiteral("ROLLBACK"));
        m_other.reset();
    }
    std::shared_ptr<db::Connection> m_other;
};

void Point(kv_List *list, int id)
{
    list->SelectedRows.Clear();
    list->SelectedRows.Add(Variant(id), true);
    list->SetCursorID(Variant(id));
}

// The venue editor open on the venue Saal and that object of it.
frm_EditorVenues &VenueObjectShown(frm_Main &main, int object)
{
    auto &venues = forms::Get<frm_EditorVenues>();
    venues.ShowModeless(&main);
    Wait(400);
    Point(venues.kvl_Venues, 1);
    venues.ShowVenueID(1);
    Point(venues.kvl_Objects, object);
    venues.ShowVenueObjectID(object);
    return venues;
}

void Tour(frm_Main &main)
{
    LockAfterCommit lock;

    // The venue editor: a new name typed for the venue, then one of its
    // objects saved with more persons.
    auto &venues = VenueObjectShown(main, 2);
    venues.tbx_VenueText->SetText(venues.tbx_VenueText->Text() + QStringLiteral(" (Erdgeschoss)"));
    venues.tbx_Persons->SetText(QStringLiteral("8"));
    Wait(300);
    lock.m_name = QStringLiteral("venues");
    venues.btn_SaveObject->PerformClick();
    g_shots.Shot(QStringLiteral("venues-kept"));
    venues.Unload();

    // Another of its objects deleted: the question, then the message.
    auto &again = VenueObjectShown(main, 1);
    Wait(300);
    lock.m_question = QStringLiteral("venues-delete-question");
    lock.m_name = QStringLiteral("venues-deleted");
    again.btn_DeleteObject->PerformClick();
    again.Unload();

    // The opening-hours editor: Monday's hours typed, then a closed day saved.
    auto &hours = forms::Get<frm_EditorOpenHours>();
    hours.ShowModeless(&main);
    Wait(400);
    hours.btn_Closed[0]->SetValue(1);
    hours.tbx_Time3[0]->SetText(QStringLiteral("09:00"));
    hours.tbx_Time4[0]->SetText(QStringLiteral("18:00"));
    Point(hours.kvl_ClosedDays, 1);
    hours.ShowClosedDayID(1);
    hours.tbx_DayName->SetText(hours.tbx_DayName->Text() + QStringLiteral(" (Inventur)"));
    Wait(300);
    lock.m_name = QStringLiteral("openhours");
    hours.btn_SaveDay->PerformClick();
    g_shots.Shot(QStringLiteral("openhours-kept"));
    hours.Unload();

    // The settings editor: the company and the sounds, OK.
    auto &settings = forms::Get<frm_EditorSettings>();
    settings.ShowModeless(&main);
    Wait(400);
    settings.tbx_Company->SetText(QStringLiteral("Gasthof zur Linde"));
    settings.SetCheckbox(3, true);
    lock.m_name = QStringLiteral("settings");
    settings.btn_OK->PerformClick();
}

} // namespace

int main(int argc, char *argv[])
{
    return demo::RunProgramShots(argc, argv, g_shots, "vlt_editorskeepshots <program folder> <picture folder> <suffix>",
                                 0, [](frm_Main &main, const QStringList &) { Tour(main); });
}
