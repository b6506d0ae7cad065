/*
 * Keeps one global OptionValues and moves it to and from the root key of RegStore. OptionTable's
 * pointers to members let loading and saving walk every option the same way, as one byte each
 * under its table name. InitOptions resets the defaults, picks the language from the locale and
 * then lets LoadOptions overlay the stored values. The autostart entry is a .desktop file: it is
 * written atomically with an escaped Exec line, its existence means enabled, and removing it
 * disables autostart.
 */
#include "tools/iconlayout/options.h"

#include "tools/iconlayout/regstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

namespace layvault {

namespace {

OptionValues g_options;
QString g_executable;

} // namespace

OptionValues &Options()
{
    return g_options;
}

const std::array<TLyOption, 10> &OptionTable()
{
    // The table's order is the order of loading, saving and export, and each name is also the
    // value name in the store.
    static const std::array<TLyOption, 10> table = {{
        {"RestoreAtStart", &OptionValues::RestoreAtStart},
        {"RestoreAtChange", &OptionValues::RestoreAtChange},
        {"RestoreAtResume", &OptionValues::RestoreAtResume},
        {"Autostart", &OptionValues::Autostart},
        {"QueryRestore", &OptionValues::QueryRestore},
        {"QuerySave", &OptionValues::QuerySave},
        {"QueryGrid", &OptionValues::QueryGrid},
        {"SaveNotification", &OptionValues::SaveNotification},
        {"DirectUndo", &OptionValues::DirectUndo},
        {"Language", &OptionValues::Language},
    }};
    return table;
}

void InitOptions(const QString &localeName)
{
    g_options = OptionValues();
    const QString name = localeName.isEmpty() ? QLocale::system().name() : localeName;
    // Matches "de", "de_DE" or "DE..." through the upper-cased first two characters; any other
    // locale keeps the English default of 1.
    if (name.size() >= 2 && name.left(2).toUpper() == QLatin1String("DE"))
        g_options.Language = 0;
    LoadOptions();
}

QString TrimExportLocation(const QString &location)
{
    static const QString trailing = QStringLiteral("\"/<>\\|");
    QString result = location;
    while (result.size() > 3 && trailing.contains(result.back()))
        result.chop(1);
    return result;
}

void LoadOptions()
{
    RegStore store;
    // Without the tool's key, the defaults and the language chosen from the locale stay as they
    // are.
    if (!store.keyExists({}))
        return;
    for (const TLyOption &option : OptionTable()) {
        RegValue value;
        // Room for one byte, as the values were always read.
        if (store.readValue({}, QString::fromLatin1(option.name), value) && !value.data.isEmpty())
            g_options.*option.value = quint8(value.data.at(0));
    }
    // Two-entry tables are indexed by it: anything but 0 is English.
    g_options.Language = g_options.Language == 0 ? 0 : 1;
    // Only a non-empty stored string replaces the folder.
    RegValue location;
    if (store.readValue({}, QStringLiteral("ExportLocation"), location) && !location.data.isEmpty())
        g_options.ExportLocation = location.text();
    // Trimmed even when nothing was stored. For example, "/ab//" loses one '/' at size 5 and
    // another at size 4, then stops at "/ab" because its size is 3.
    g_options.ExportLocation = TrimExportLocation(g_options.ExportLocation);
}

bool SaveOptions()
{
    RegStore store;
    // Each option below is written as a one-byte binary value, which LoadOptions reads back
    // through its first byte.
    store.createKey({});
    for (const TLyOption &option : OptionTable())
        store.setBinary({}, QString::fromLatin1(option.name), QByteArray(1, char(g_options.*option.value)));
    // The executable's current path is stored with every save.
    store.setString({}, QStringLiteral("ExeLocation"), ExecutablePath());
    store.setString({}, QStringLiteral("ExportLocation"), g_options.ExportLocation);
    return store.sync();
}

QString ExecutablePath()
{
    if (!g_executable.isEmpty())
        return g_executable;
    // Without an application object, there is no path to report.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

void SetExecutablePath(const QString &path)
{
    g_executable = path;
}

QString AutostartFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/layvault.desktop");
}

// Desktop Entry rules: an argument with a reserved character is put in double
// quotes, inside which '"', '`', '$' and '\' take a backslash; the string
// escapes of the value then double every backslash; a literal '%' is "%%".
QString DesktopExecValue(const QString &program)
{
    // Any of these characters makes the whole argument quoted. For example, "/opt/my app/x"
    // becomes "/opt/my app/x" in double quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty program is still quoted, giving "" so that Exec is not blank.
    bool quote = program.isEmpty();
    for (QChar c : program) {
        if (reserved.contains(c))
            quote = true;
    }
    QString arg;
    for (QChar c : program) {
        // Tracing "/a$b": the '$' forces quotes and gets a backslash, and the loop below doubles
        // that backslash, giving "/a\\$b" inside the quotes.
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            arg += QLatin1Char('\\');
        arg += c;
    }
    if (quote)
        arg = QLatin1Char('"') + arg + QLatin1Char('"');
    QString value;
    for (QChar c : arg) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('%'))
            value += QStringLiteral("%%");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else
            value += c;
    }
    return value;
}

bool EnableAutostart()
{
    const QString path = AutostartFilePath();
    const QString program = ExecutablePath();
    // Creates the autostart folder when it does not exist yet; the entry is not written without a
    // known program path.
    if (program.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Layvault\nExec=")
        + DesktopExecValue(program) + QStringLiteral("\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n");
    file.write(entry.toUtf8());
    return file.commit();
}

bool DisableAutostart()
{
    // Returns false when the file is missing as well as when it can't be removed.
    return QFile::remove(AutostartFilePath());
}

bool IsAutostartEnabled()
{
    return QFileInfo::exists(AutostartFilePath());
}

} // namespace layvault
