// Screenshots of the settings menu and the settings editor on a fixture
// database with the German texts, over a window in the main window's page
// size and colours, as the settings button opens them. Each window is grabbed
// from the screen into a PNG.
//
//   bash scripts/xvfb-program.sh build/tests/editors/demo_settings [folder]
//
// writes settings-menu.png and settings-editor.png into the folder (default
// build/artifacts).
#include "core/ui/demosetup.h"
#include "editors/editorsettings.h"
#include "editors/settingselect.h"
#include "platform/forms/pushbutton.h"

#include <QApplication>
#include <QTimer>

using namespace vlt;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = demo::Start(argc, argv, QStringLiteral("Deutsch"));
    QTemporaryDir dir;
    if (!demo::UseFixtureDatabase(
            dir, {"INSERT INTO tbl_Languages (LanguageID, LanguageName) VALUES (1, 'Deutsch'), (2, 'English')",
                  "UPDATE tbl_Settings SET Company='Gasthof Adler', SignPerson='Anna Berger', "
                  "JobDescription='Geschäftsführerin', City='Luzern', MutUser='Anna Berger'"}))
        return 2;

    demo::MainStandIn host;
    host.show();

    int status = 0;
    QTimer::singleShot(500, &app, [&] {
        // The menu is modal: its grab runs from inside its event loop.
        QTimer::singleShot(500, &app, [&] {
            if (auto *menu = forms::Loaded<frm_SettingSelect>()) {
                status |= demo::Grab(*menu, folder + QStringLiteral("/settings-menu.png")) ? 0 : 1;
                menu->btn_Select[5]->PerformClick();
            } else {
                status |= 1;
            }
        });
        ShowSettingsMenu(&host);
    });
    QTimer::singleShot(2000, &app, [&] {
        status |= demo::GrabLoaded<frm_EditorSettings>(folder + QStringLiteral("/settings-editor.png")) ? 0 : 1;
        demo::Quit();
    });
    app.exec();
    demo::End();
    return status;
}
