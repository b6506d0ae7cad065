#pragma once
// The set-up the demo programs of the pages and editors share: the program
// folder, a language and a fixture database as the program has them at
// start, and a stand-in for the main window the editors open over. Each
// demo adds its own rows and scenes.

#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "core/ui/mainwindow.h"
#include "core/ui/screengrab.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/pics.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <initializer_list>

namespace demo {

// A language ("Deutsch" or "English") loaded as the program loads it, with
// its country's regional settings.
inline void UseLanguage(const QString &language)
{
    vlt::VLocale::Pin(language == QLatin1String("English") ? QStringLiteral("en_US") : QStringLiteral("de_DE"));
    vlt::GlobalState &g = vlt::G();
    g.LanguageName = language;
    g.LanguageFilePath = vlt::LanguageFileOf(language);
    vlt::LoadLanguageLines(g.LanguageFilePath);
    vlt::BuildTextTable();
}

// The start of every demo: the staged program folder with its pictures and
// fonts, the language (none yet when empty: the demo loads each in turn) and
// a user signed in past the first-run wizard. Returns the folder the
// pictures go to: the first argument, else the build's artifacts folder.
inline QString Start(int argc, char **argv, const QString &language,
                     const QString &user = QStringLiteral("Anna Berger"))
{
    vlt::SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
    vlt::forms::Pics::ClearCache();
    vlt::forms::InstallFontSubstitutes();
    vlt::G().CurrentUserName = user;
    vlt::G().HideWizard = true;
    if (!language.isEmpty())
        UseLanguage(language);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VLT_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    return folder;
}

// A fixture database in the folder, with the rows given, as the program's
// connection; false, with a message, when it could not be made.
inline bool UseFixtureDatabase(const QTemporaryDir &dir, std::initializer_list<const char *> rows = {})
{
    const QString path = dir.filePath(QStringLiteral("data.mdb"));
    if (!fixture::MakeDatabase(path)) {
        std::fprintf(stderr, "the fixture database could not be made\n");
        return false;
    }
    fixture::UseDatabase(path);
    vlt::G().DbPath = path;
    for (const char *sql : rows)
        fixture::Exec(QString::fromUtf8(sql));
    return true;
}

// The fixture database with the venue "Restaurant" and its three tables, as
// the pages' demos list them.
inline bool UseRestaurant(const QTemporaryDir &dir)
{
    return UseFixtureDatabase(
        dir, {"INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Restaurant', 1, 10)",
              "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) "
              "VALUES (1, 1, 'Tisch 1', 1, 4, 10), (2, 1, 'Tisch 2', 1, 4, 20), (3, 1, 'Fenstertisch', 1, 2, 30)"});
}

// The main window's page area in its size and background colour; the forms
// open over it as over the main window.
class MainStandIn : public QWidget
{
public:
    explicit MainStandIn(const QString &title = QStringLiteral("vorlanta"))
    {
        setWindowTitle(title);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, vlt::forms::OleColor(vlt::forms::kColorBackground));
        setPalette(colours);
        resize(vlt::kPageRect.size());
        vlt::forms::SetMainWindow(this);
    }
};

// The window of a form when it is loaded; false when it is not, or when the
// picture could not be written.
template<class F>
bool GrabLoaded(const QString &path)
{
    F *form = vlt::forms::Loaded<F>();
    return form && Grab(*form, path);
}

// Ends the demo's event loop. Not quit(): that asks the windows to close,
// and a form's window refuses (it unloads instead).
inline void Quit()
{
    QCoreApplication::exit(0);
}

// The end of a demo: its forms unloaded as at the program's close, the
// database closed.
inline void End()
{
    vlt::G().AppClosing = true;
    vlt::forms::UnloadAll();
    vlt::G().AppClosing = false;
    fixture::CloseDatabase();
}

} // namespace demo
