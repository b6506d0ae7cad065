// Screenshots of the settings menu and the settings editor on a fixture
// database with the German texts, over a window in the main window's page
// size and colours, as the settings button opens them. Each window is grabbed
// from the screen into a PNG.
//
//   bash scripts/xvfb-program.sh build/tests/editors/demo_settings [folder]
//
// writes settings-menu.png and settings-editor.png into the folder (default
// build/artifacts).
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "core/ui/mainwindow.h"
#include "editors/editorsettings.h"
#include "editors/settingselect.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/pushbutton.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace vlt;

namespace {

bool Grab(QWidget *window, const QString &path)
{
    QScreen *screen = window->screen();
    const QPixmap shot = screen ? screen->grabWindow(window->winId()) : window->grab();
    const bool ok = shot.save(path);
    std::printf("%s %s\n", ok ? "screenshot:" : "could not write", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VLT_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    VLocale::Pin(QStringLiteral("de_DE"));
    forms::InstallFontSubstitutes();
    SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
    G().LanguageFilePath = QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language");
    G().LanguageName = QStringLiteral("Deutsch");
    LoadLanguageLines(G().LanguageFilePath);
    BuildTextTable();
    G().CurrentUserName = QStringLiteral("Anna Berger");
    G().HideWizard = true;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    if (!fixture::MakeDatabase(path)) {
        std::fprintf(stderr, "the fixture database could not be made\n");
        return 2;
    }
    fixture::UseDatabase(path);
    G().DbPath = path;
    fixture::Exec(QStringLiteral("INSERT INTO tbl_Languages (LanguageID, LanguageName) VALUES (1, 'Deutsch'), "
                                 "(2, 'English')"));
    fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET Company='Gasthof Adler', SignPerson='Anna Berger', "
                                 "JobDescription='Geschäftsführerin', City='Luzern', MutUser='Anna Berger'"));

    QWidget host;
    host.setWindowTitle(QStringLiteral("vorlanta"));
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, forms::OleColor(forms::kColorBackground));
    host.setPalette(palette);
    host.resize(kPageRect.size());
    forms::SetMainWindow(&host);
    host.show();

    int status = 0;
    QTimer::singleShot(500, &app, [&] {
        // The menu is modal: its grab runs from inside its event loop.
        QTimer::singleShot(500, &app, [&] {
            if (auto *menu = forms::Loaded<frm_SettingSelect>()) {
                status |= Grab(menu, folder + QStringLiteral("/settings-menu.png")) ? 0 : 1;
                menu->btn_Select[5]->PerformClick();
            } else {
                status |= 1;
            }
        });
        ShowSettingsMenu(&host);
    });
    QTimer::singleShot(2000, &app, [&] {
        if (auto *editor = forms::Loaded<frm_EditorSettings>())
            status |= Grab(editor, folder + QStringLiteral("/settings-editor.png")) ? 0 : 1;
        else
            status |= 1;
        app.quit();
    });
    app.exec();
    {
        const PauseFirstRunLinks paused;
        forms::UnloadAll();
    }
    fixture::CloseDatabase();
    return status;
}
