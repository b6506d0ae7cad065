#pragma once
// Layvault's options: ten bytes and the export folder, kept in the tool's key
// of its store, and the autostart entry of the desktop session.

#include <QString>
#include <QtGlobal>

#include <array>

namespace layvault {

struct OptionValues {
    quint8 RestoreAtStart = 0;
    quint8 RestoreAtChange = 0;
    quint8 RestoreAtResume = 0;
    quint8 Autostart = 0;
    quint8 QueryRestore = 1;
    quint8 QuerySave = 1;
    quint8 QueryGrid = 0;
    quint8 SaveNotification = 1;
    quint8 DirectUndo = 1;
    quint8 Language = 1;       // read it through Lang(): 0 German, else English
    QString ExportLocation;    // folder proposed to the export and import dialogs
};
OptionValues &Options();

// One option: its name (also its value name in the store) and its byte.
struct TLyOption {
    const char *name;
    quint8 OptionValues::*value;
};
// The ten options in the order they are loaded, saved and exported.
const std::array<TLyOption, 10> &OptionTable();

// Defaults, the language of the locale (German when its name begins with
// "de", else English), then the stored options. localeName empty: the
// system's locale.
void InitOptions(const QString &localeName = QString());
// The stored options over the ones in memory; missing values keep theirs.
void LoadOptions();
// Writes the ten options, "ExeLocation" and "ExportLocation". False when
// the store could not be written.
bool SaveOptions();

// ExportLocation without trailing '"', '/', '<', '>', '\' or '|' while it is
// longer than 3 characters.
QString TrimExportLocation(const QString &location);

// The running executable's path (tests may set another; empty: the real one).
QString ExecutablePath();
void SetExecutablePath(const QString &path);

// The autostart entry: $XDG_CONFIG_HOME/autostart/layvault.desktop, which
// starts the executable without arguments. Enabled means the file exists.
QString AutostartFilePath();
bool EnableAutostart();
bool DisableAutostart();
bool IsAutostartEnabled();
// The Exec= value that starts program with no arguments, quoted by the
// Desktop Entry rules.
QString DesktopExecValue(const QString &program);

} // namespace layvault
