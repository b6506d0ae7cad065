#include "core/lib/settings.h"

#include "core/lib/accounts.h"
#include "core/lib/database.h"
#include "core/lib/filehelpers.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/lookups.h"
#include "core/lib/profile.h"
#include "platform/base/progpath.h"
#include "platform/base/vbtext.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <limits>
#include <optional>

namespace vlt {

namespace {

// The file's one value is a path: it is read as long as a path may be.
constexpr int kIniValueLength = kDatabasePathLength;

const QString kDefaultLanguage = QStringLiteral("Deutsch");

RecordsetPtr SettingsRow()
{
    return OpenRecordset(QStringLiteral("SELECT * FROM tbl_Settings WHERE SettingsID=1"));
}

// A column of the settings row; Null reads as "".
Variant SettingOf(const RecordsetPtr &row, const QString &column)
{
    const Variant value = row->Field(column);
    return value.isNull() ? Variant(QString()) : value;
}

// The conversions are strict: a Null (read as "") or a text that is no number
// is an error, not a 0.
int SettingNumber(const RecordsetPtr &row, const QString &column)
{
    bool ok = false;
    const qint64 n = SettingOf(row, column).toInteger(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw SettingsError(QStringLiteral("Die Einstellung %1 ist keine Zahl.").arg(column).toStdString());
    return int(n);
}

bool SettingFlag(const RecordsetPtr &row, const QString &column)
{
    bool ok = false;
    const bool flag = SettingOf(row, column).toBool(&ok);
    if (!ok)
        throw SettingsError(QStringLiteral("Die Einstellung %1 ist weder ja noch nein.").arg(column).toStdString());
    return flag;
}

// Runs step; its error is kept when it is the first, so the steps after it
// still run and the first error passes on at the end.
template<typename Step>
void Keep(std::exception_ptr &first, Step step)
{
    try {
        step();
    } catch (...) {
        if (!first)
            first = std::current_exception();
    }
}

// The override file's language, else the row's (rowLanguage, none when the
// row could not be read). A name is used only when it is plain and its file
// is in the language folder; otherwise "Deutsch", and a bad override is not
// stored, so it can't stop every later start. The file goes once the row
// holds its language: at once when it does already, else after the write; a
// write that fails (*notStored) keeps it for the next start, and so does a
// row that can't be read.
QString ChooseLanguage(const std::optional<QString> &rowLanguage, LanguageOverride use, std::exception_ptr *notStored)
{
    const bool rowRead = rowLanguage.has_value();
    const QString row = rowLanguage.value_or(QString());
    const QString fromRow = IsInstalledLanguage(row) ? row : kDefaultLanguage;
    if (use == LanguageOverride::Drop) {
        // A row that could not be read names no language: the one in force
        // stays, never the default in its place.
        if (!rowRead)
            return IsInstalledLanguage(G().LanguageName) ? G().LanguageName : kDefaultLanguage;
        // The row's language was chosen after the file was written.
        RemoveLanguageOverride();
        return fromRow;
    }
    const QString name = ReadLanguageOverride();
    if (name == QLatin1String("-"))
        return fromRow;
    if (!IsInstalledLanguage(name)) {
        RemoveLanguageOverride();
        return kDefaultLanguage;
    }
    if (!rowRead)
        return name;
    if (row != name) {
        try {
            WriteSetting(QStringLiteral("LanguageFile"), name);
        } catch (...) {
            *notStored = std::current_exception();
            return name;
        }
    }
    RemoveLanguageOverride();
    return name;
}

} // namespace

Variant ReadSetting(const QString &column)
{
    return SettingOf(SettingsRow(), column);
}

void WriteSetting(const QString &column, const Variant &value)
{
    const RecordsetPtr row = SettingsRow();
    row->SetField(column, value);
    row->Update();
}

std::exception_ptr LoadSettings(LanguageOverride use)
{
    GlobalState &g = G();
    g.ShadowFadeTime = 250;
    g.TabFadeTime = 400;
    g.WindowAlpha = 245;

    std::exception_ptr first;
    std::optional<QString> rowLanguage;
    Keep(first, [&] {
        // The row read once for all its columns, with the lookups it names,
        // under one lock: a lock that begins after it can't leave the flags
        // taken in without the language. The language first, so a value
        // that is no number keeps it.
        const db::ReadScope read(*RequireConnection());
        const RecordsetPtr row = SettingsRow();
        rowLanguage = Trim(SettingOf(row, QStringLiteral("LanguageFile")).toText());
        // A lookup that could not be read fails the settings as the row would.
        g.DefaultDurationHours = GetDurationMinutes(SettingNumber(row, QStringLiteral("DurationFX"))).Value() / 60.0;
        // The grid's fallback is the duration just read.
        g.TimeGridHours = GetTimegridMinutes(SettingNumber(row, QStringLiteral("TimegridFX"))).Value() / 60.0;
        g.UseUserManagement = SettingFlag(row, QStringLiteral("UseUserManagement"));
        g.UseFullscreen = SettingFlag(row, QStringLiteral("UseFullscreen"));
        g.ToolTips = SettingFlag(row, QStringLiteral("ToolTips"));
        g.Sounds = SettingFlag(row, QStringLiteral("Sounds"));
        g.HideWizard = SettingFlag(row, QStringLiteral("HideWizard"));
        g.ResvAutoDeleteFX = SettingNumber(row, QStringLiteral("ResvAutoDeleteFX"));
    });

    g.LanguageFilePath.clear();
    std::exception_ptr notStored;
    g.LanguageName = ChooseLanguage(rowLanguage, use, &notStored);
    g.LanguageFilePath = LanguageFileOf(g.LanguageName);
    // A missing file leaves the texts as they are; the start-up reports it.
    if (FileExists(g.LanguageFilePath)) {
        Keep(first, [&] {
            LoadLanguageLines(g.LanguageFilePath);
            BuildTextTable();
        });
    }

    if (first)
        std::rethrow_exception(first);
    return notStored;
}

QString ReadIniString(const QString &section, const QString &key)
{
    return ReadProfileString(G().SettingsFilePath, section, key).left(kIniValueLength);
}

int WriteIniString(const QString &section, const QString &key, const QString &value)
{
    return WriteProfileString(G().SettingsFilePath, section, key, value) ? 1 : 0;
}

QString GetIniValue(const QString &section, const QString &key, const QString &defaultValue)
{
    const QString value = ReadIniString(section, key);
    return value.isEmpty() ? defaultValue : value;
}

bool SetIniValue(const QString &section, const QString &key, const QString &value)
{
    return WriteIniString(section, key, value) != 0;
}

QString NextStartDatabasePath()
{
    const QString fallback = DefaultDatabasePath();
    const QString path = GetIniValue(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), fallback);
    return FileExists(path) ? path : fallback;
}

QString DefaultDatabasePath()
{
    return ProgramPath(QStringLiteral("\\Data\\data.mdb"));
}

bool IsProgramDatabase(const QString &path)
{
    if (path.trimmed().isEmpty() || !FileExists(path))
        return false;
    try {
        // A connection of its own that waits for no lock: the file is probed,
        // never written.
        const auto probe = db::Connection::Open(path, 0);
        const auto rs = probe->OpenRecordset(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='tbl_Settings'"));
        const bool found = !rs->EOF_();
        probe->Close();
        return found;
    } catch (const std::exception &) {
        return false;
    }
}

QString StoredDatabasePath(const QString &path)
{
    const QFileInfo chosen(path);
    const QFileInfo own(DefaultDatabasePath());
    if (path.trimmed().isEmpty())
        return QString();
    if (QDir::cleanPath(chosen.absoluteFilePath()) == QDir::cleanPath(own.absoluteFilePath()))
        return QString();
    if (chosen.exists() && own.exists() && chosen.canonicalFilePath() == own.canonicalFilePath())
        return QString();
    return path;
}

bool MayChangeSettings()
{
    const GlobalState &g = G();
    return !g.UseUserManagement || IsAdministrator(g.CurrentUserType);
}

bool KeepAdministratorOnSwitch(bool wasOn)
{
    GlobalState &g = G();
    // Without user management anyone could change the settings, so whoever
    // switched it on may; a logged-in user keeps the type of the login.
    if (wasOn || !g.UseUserManagement || g.CurrentUserType != 0)
        return false;
    g.CurrentUserType = kAdministratorType;
    return true;
}

} // namespace vlt
