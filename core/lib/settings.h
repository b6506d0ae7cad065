#pragma once
// The settings: the one row of tbl_Settings (SettingsID 1), copied into the
// global state by LoadSettings, and the settings file "Data/vorlanta.ini",
// which holds only the database path (section "Database", key "AccessDatabase").

#include <QString>

namespace vlt {

// The settings file at G().SettingsFilePath.
// The value of key in section, at most 254 characters; "" when missing.
QString ReadIniString(const QString &section, const QString &key);
// Writes key in section, creating the file, the section or the key as needed;
// non-zero on success.
int WriteIniString(const QString &section, const QString &key, const QString &value);
// The value, or defaultValue when it is empty or can't be read.
QString GetIniValue(const QString &section, const QString &key, const QString &defaultValue);
// WriteIniString without a result: a file that can't be written stays as it was.
void SetIniValue(const QString &section, const QString &key, const QString &value);

} // namespace vlt
