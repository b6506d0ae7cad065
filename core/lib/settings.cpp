#include "core/lib/settings.h"

#include "core/lib/globals.h"
#include "core/lib/profile.h"

namespace vlt {

namespace {

// The old profile functions filled a buffer of 255 characters with its NUL.
constexpr int kIniValueLength = 254;

} // namespace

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

void SetIniValue(const QString &section, const QString &key, const QString &value)
{
    WriteIniString(section, key, value);
}

} // namespace vlt
