#pragma once
// The program's global state: named values that every part of the program may read.
// Start-up and LoadSettings set them; the views and pickers change the selection.

#include <QString>
#include <QHash>
#include <memory>

namespace vlt {
namespace db { class Connection; }

struct GlobalState
{
    std::shared_ptr<db::Connection> DbConnection;
    QString DbPath;
    QString SettingsFilePath;
    QString LanguageFilePath;
    bool AppClosing = false;

    QString CurrentUserName;
    int CurrentUserType = 0;
    int CurrentUserID = 0;

    int CurrentVenueID = 0;          // 0 = all venues
    QString CurrentVenueText;
    int CurrentPage = 1;

    double SelectedDate = 0.0;       // OLE serial, date only
    double TimeFromHours = 0.0;      // 0 .. 24
    double TimeToHours = 24.0;
    double TimeGridHours = 0.5;
    double DefaultDurationHours = 2.0;

    int WindowAlpha = 245;
    int ShadowFadeTime = 250;        // ms
    int TabFadeTime = 400;           // ms
    bool HideWizard = false;
    bool UseUserManagement = false;
    bool UseFullscreen = false;
    bool ToolTips = false;
    bool Sounds = false;
    int ResvAutoDeleteFX = 0;
    QString LanguageName;

    // Closed-day caches, keyed by the date's text.
    QHash<QString, bool> ClosedDays;
    QHash<QString, QString> ClosedDayTexts;
};

// The one instance for the whole run.
GlobalState &G();

} // namespace vlt
