// Pictures of two settings moments in the running program, from the screen:
// the venue picker with every venue of the program folder's database, and
// the message right after user management was switched on in the settings
// editor (the first-password question before it answered "Later").
// Run by tests/editors/screenshot-settings.sh under Xvfb with a window
// manager at 1024 x 768; not a test.
//
//   vlt_settingsshots <program folder> <picture folder> <suffix>
#include "core/ui/dialogs.h"
#include "editors/editorsettings.h"
#include "platform/forms/form.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/venueselect.h"
#include "tests/core/app/programshots.h"

using namespace vlt;

namespace {

demo::ProgramShots g_shots;

using demo::Wait;

void Shot(const QString &name)
{
    g_shots.Shot(name);
}

void Tour(frm_Main &main)
{
    // The venue picker as the availability page opens it; its last choice
    // taken with the mouse's click.
    forms::SetModalHandler([](forms::Form &form) {
        if (auto *picker = dynamic_cast<frm_VenueSelect *>(&form)) {
            Shot(QStringLiteral("venue-picker-20"));
            picker->btn_Select.last()->PerformClick();
        }
    });
    main.ShowMainTab(1);
    Wait(600);
    forms::Get<frm_Availability>().btn_Rooms->PerformClick();

    // User management switched on: "Later" for the first password, then the
    // message about who stays the administrator.
    forms::SetModalHandler([](forms::Form &form) {
        if (form.objectName() == QLatin1String("frm_NewPassword")) {
            Wait(400);
            form.findChild<forms::PushButton *>(QStringLiteral("btn_Cancel"))->PerformClick();
        } else if (auto *dialog = dynamic_cast<frm_Dialog *>(&form)) {
            Shot(QStringLiteral("usermanagement-on"));
            dialog->btn_OK->PerformClick();
        }
    });
    auto &settings = forms::Get<frm_EditorSettings>();
    settings.ShowModeless(&main);
    Wait(600);
    settings.SetCheckbox(0, true);
    settings.btn_OK->PerformClick();
    forms::SetModalHandler(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    return demo::RunProgramShots(argc, argv, g_shots,
                                 "vlt_settingsshots <program folder> <picture folder> <suffix>", 0,
                                 [](frm_Main &main, const QStringList &) { Tour(main); });
}
