#pragma once
// The settings: the one row of tbl_Settings (SettingsID 1), copied into the
// global state by LoadSettings, and the settings file "Data/vorlanta.ini",
// which holds only the database path (section "Database", key "AccessDatabase").

#include "platform/base/variant.h"

#include <QString>
#include <climits>
#include <exception>
#include <stdexcept>

namespace vlt {

// A column of the settings row whose value is no number or flag.
class SettingsError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The column of the settings row; "" when it is Null. Errors of the database
// (no row, no such column) pass to the caller as db::DbError.
Variant ReadSetting(const QString &column);
// Sets the column of the settings row and saves the row; the bookkeeping
// fields are left alone. Errors pass to the caller as db::DbError.
void WriteSetting(const QString &column, const Variant &value);

// What LoadSettings does with the language override file: a start applies
// it; a load later in the run (after the settings editor's save, after a
// restore) keeps the row's language, chosen after the file was written, and
// removes the file.
enum class LanguageOverride { Apply, Drop };

// Copies the settings row into the global state, chooses the language and
// loads its file:
// - the fixed ShadowFadeTime 250, TabFadeTime 400 and WindowAlpha 245;
// - DefaultDurationHours and TimeGridHours from DurationFX and TimegridFX,
//   the flags, and ResvAutoDeleteFX;
// - LanguageName: the override file's language, else the row's LanguageFile,
//   trimmed; "Deutsch" when that is empty, not a plain name, or has no file
//   in the language folder (a bad override is not stored);
// - LanguageFilePath, and the language's texts when its file exists.
// The override's language is stored in the row unless the row holds it
// already, and the file is removed once the row holds it. A store that fails
// keeps the file for the next start and raises nothing: the language is used
// all the same, and the failure is returned for the caller to tell (null when
// there was nothing to store or it was stored).
// A column that is Null or no number raises SettingsError, and a database
// error passes on, but only after the language is chosen and loaded, so the
// program has its texts. The row's language is read with its other columns,
// under one lock: another workstation's lock that begins meanwhile never
// leaves the flags taken in without it. A load during the run (Drop) whose
// row could not be read keeps the language in force.
std::exception_ptr LoadSettings(LanguageOverride use = LanguageOverride::Apply);

// The longest database path the program takes: the platform's path length.
inline constexpr int kDatabasePathLength = PATH_MAX - 1;

// The settings file at G().SettingsFilePath.
// The value of key in section, at most kDatabasePathLength characters; ""
// when missing.
QString ReadIniString(const QString &section, const QString &key);
// Writes key in section, creating the file, the section or the key as needed;
// non-zero on success.
int WriteIniString(const QString &section, const QString &key, const QString &value);
// The value, or defaultValue when it is empty or can't be read.
QString GetIniValue(const QString &section, const QString &key, const QString &defaultValue);
// WriteIniString as a truth value: false when the value could not be stored
// (the file stays as it was), for the caller to report.
bool SetIniValue(const QString &section, const QString &key, const QString &value);
// The database the next start opens: the settings file's path when that file
// exists, else DefaultDatabasePath().
QString NextStartDatabasePath();

// The database the program opens when the settings file names none:
// "Data/data.mdb" of the program folder.
QString DefaultDatabasePath();
// Whether path names a file that opens as this program's database (an SQLite
// file with tbl_Settings). The file is only read.
bool IsProgramDatabase(const QString &path);
// The text the settings file keeps for path: "" for the program folder's own
// database (an empty key means it), so a copied or moved folder opens its
// own; any other path as it stands.
QString StoredDatabasePath(const QString &path);

// Whether the current user may open the settings menu and its editors and
// save or delete there: anyone without user management, else administrators.
bool MayChangeSettings();
// After user management may have been switched on in the running program
// (wasOn: its state before): when it was off and is now on and nobody has
// logged in, the current user becomes the administrator for this run, as
// the one who switched it on could change the settings. True when it did.
bool KeepAdministratorOnSwitch(bool wasOn);

} // namespace vlt
