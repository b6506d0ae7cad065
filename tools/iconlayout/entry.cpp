/*
 * Turns the command line into actions. With no arguments it runs the tray, at most once at a time,
 * guarded by a named lock that is taken without waiting. Otherwise each single-letter switch is
 * read from left to right and acts at once through RunTracedAction. All switches share the process
 * state: dialogs, owner window, import file, selected backup and exit code. Helpers parse the /H
 * window id, expand environment variables in the /I path and check that the display the Qt
 * platform needs is set. /T only launches a separate tray process after all other switches have
 * run.
 */
#include "tools/iconlayout/entry.h"

#include "tools/iconlayout/backups.h"
#include "tools/iconlayout/commands.h"
#include "tools/iconlayout/common.h"
#include "tools/iconlayout/exchange.h"
#include "tools/iconlayout/exportimport.h"
#include "tools/iconlayout/namedlock.h"
#include "tools/iconlayout/options.h"
#include "tools/iconlayout/trayentry.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QWindow>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

namespace layvault {

namespace {

// Every switch action runs through this wrapper, so each one is traced under the given name.
void Run(const QString &name, const std::function<void()> &action)
{
    RunTracedAction(name, action);
}

// Only an ASCII letter or an underscore starts a $VAR name, and IsNameChar adds ASCII digits. So
// in "$1abc" nothing expands and the "$" is copied as written.
bool IsNameStart(QChar c)
{
    return c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetter());
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || (c.unicode() < 128 && c.isDigit());
}

// A window of this X display with that id; boxes can then be its own.
QWindow *ForeignOwner(quint32 id)
{
    // Only under the xcb platform and never for id 0; a Wayland session gets a null owner.
    if (id == 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t *connection = x11->connection();
    // A synchronous attributes request checks that the id names an existing window before it is
    // wrapped. A bad id brings an error instead of a reply, and the result is null.
    xcb_generic_error_t *error = nullptr;
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), &error);
    const bool valid = reply && !error;
    // xcb allocates both the reply and the error with malloc, and free accepts null.
    free(reply);
    free(error);
    return valid ? QWindow::fromWinId(WId(id)) : nullptr;
}

} // namespace

// Worked examples: "  -0x10" skips the blanks, takes the sign, sees the hex prefix, reads 16 and
// returns 0xFFFFFFF0. "123abc" read in decimal stops at "a" and gives 123. "0x" alone gives 0.
quint32 ParseWindowHandle(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        // digit is the character's hex value. It is only used once isDigit confirms the character
        // belongs to the base, so in decimal an "a" ends the loop instead of adding 10.
        const int digit = text[i].unicode() < 128 ? QString(text[i]).toInt(nullptr, 16) : -1;
        const bool isDigit = text[i].unicode() < 128 && text[i].isLetterOrNumber()
            && (base == 16 ? text[i].isDigit() || QStringLiteral("abcdefABCDEF").contains(text[i]) : text[i].isDigit());
        if (!isDigit)
            break;
        value = value * quint32(base) + quint32(digit);  // wraps: the lower 32 bits count
    }
    return negative ? quint32(0u - value) : value;
}

// %NAME% is tried first, then $NAME or ${NAME}. Nothing is expanded twice, because values go
// straight to out. Example: "%NOPE%x%HOME%" keeps "%NOPE%x" as written, since "%x%" fails too, and
// only "%HOME%" is replaced.
bool ExpandEnvironment(const QString &text, QString &result)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('%')) {
            const qsizetype end = text.indexOf(QLatin1Char('%'), i + 1);
            const QString name = end > i + 1 ? text.mid(i + 1, end - i - 1) : QString();
            if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
                out += qEnvironmentVariable(name.toLocal8Bit().constData());
                i = end + 1;
                continue;
            }
            out += c;  // unknown: kept as written, the next "%" may open a name
            ++i;
            continue;
        }
        if (c == QLatin1Char('$') && i + 1 < text.size()) {
            qsizetype start = i + 1, end = start;
            bool braces = false;
            if (text[start] == QLatin1Char('{')) {
                braces = true;
                // Without a closing brace end becomes -1, the name is empty and the "$" is copied
                // as a plain character.
                end = text.indexOf(QLatin1Char('}'), start + 1);
                ++start;
            } else {
                if (IsNameStart(text[end]))
                    while (end < text.size() && IsNameChar(text[end]))
                        ++end;
            }
            const QString name = end > start ? text.mid(start, end - start) : QString();
            if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
                out += qEnvironmentVariable(name.toLocal8Bit().constData());
                i = braces ? end + 1 : end;
                continue;
            }
        }
        out += c;
        ++i;
    }
    // The limit is checked on the expanded text; on failure result is left untouched.
    if (out.size() > PathMax)
        return false;
    result = out;
    return true;
}

bool DisplayAvailable(QString &message)
{
    // The first platform named, without its options.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Only the first platform counts: "wayland;xcb" becomes "wayland", and options after ":" are
    // cut off, so "xcb:foo" becomes "xcb".
    for (char separator : {';', ':'}) {
        if (platform.contains(separator))
            platform.truncate(platform.indexOf(separator));
    }
    platform = platform.trimmed();
    const bool x11 = !qgetenv("DISPLAY").isEmpty();
    const bool wayland = !qgetenv("WAYLAND_DISPLAY").isEmpty();
    bool ok = true;
    // An empty platform accepts either display. A platform other than xcb or wayland* is not
    // checked here and counts as available.
    if (platform.isEmpty())
        ok = x11 || wayland;
    else if (platform == "xcb")
        ok = x11;
    else if (platform.startsWith("wayland"))
        ok = wayland;
    if (!ok)
        message = PickLangText(QStringLiteral("Keine grafische Anzeige gefunden (DISPLAY und WAYLAND_DISPLAY sind leer)."),
                               QStringLiteral("No graphical display found (DISPLAY and WAYLAND_DISPLAY are empty)."));
    return ok;
}

int RunLayvault(const QStringList &arguments)
{
    // The state is reset, and the options are loaded and saved again, on every run before any
    // argument is looked at.
    ProcessState &state = State();
    state.ExitCode = ExitOK;
    state.SwitchMode = false;
    state.OwnerWindow = 0;
    InitOptions();
    SaveOptions();

    if (arguments.isEmpty()) {
        NamedLock tray(TrayLockName());
        // acquire(0) does not wait. A second start without arguments while the tray runs only
        // returns ExitTrayRunning, and the lock is held for the whole tray run.
        if (!tray.acquire(0)) {
            state.ExitCode = ExitTrayRunning;
        } else {
            state.ShowDialogs = true;
            Trace(QStringLiteral("tray"));
            state.ExitCode = RunTray();
        }
        return state.ExitCode;
    }

    // Switch mode starts without dialogs. /D turns them on only for the switches after it, since
    // each switch acts as soon as it is read: "/D /S" shows dialogs during the save, "/S /D" does
    // not.
    state.SwitchMode = true;
    state.ShowDialogs = false;
    bool startTray = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString arg = arguments[i];
        // One leading "-", "/" or "\" is dropped and the letter is case-insensitive. An argument
        // that is then not a single character is skipped, so "/save" does nothing.
        if (!arg.isEmpty() && (arg[0] == QLatin1Char('-') || arg[0] == QLatin1Char('/') || arg[0] == QLatin1Char('\\')))
            arg.remove(0, 1);
        if (arg.size() != 1)
            continue;
        const QChar letter = arg[0].toUpper();
        QString parameter;
        if (letter == QLatin1Char('B') || letter == QLatin1Char('H') || letter == QLatin1Char('I')) {
            ++i;  // the parameter is taken even when there is none
            parameter = i < arguments.size() ? arguments[i] : QString();
        }
        switch (letter.unicode()) {
        case 'B':
            state.SelectedBackup = parameter;
            // Only a 15-character name triggers a restore. A name of any other length is just
            // stored as SelectedBackup, which /R clears again.
            if (parameter.size() == 15)
                Run(QStringLiteral("restore ") + parameter, RestoreAction);
            break;
        case 'D':
            state.ShowDialogs = true;
            break;
        case 'H':
            state.OwnerWindow = ParseWindowHandle(parameter);
            // An id that names no window, or any id outside xcb, sets a null owner.
            SetForeignOwner(ForeignOwner(quint32(state.OwnerWindow)));
            break;
        case 'I': {
            QString expanded;
            // A path that expands beyond PathMax leaves the switch without effect: no import and
            // no exit code.
            if (!ExpandEnvironment(parameter, expanded))
                break;
            state.ImportFileName = expanded;
            // A missing file only sets ExitNoImportFile; the remaining switches still run.
            if (expanded.isEmpty() || !QFileInfo::exists(expanded))
                state.ExitCode = ExitNoImportFile;
            else
                Run(QStringLiteral("import ") + expanded, ImportAction);
            break;
        }
        case 'O':
            state.OptionsTemplate = QStringLiteral("#201");
            Run(QStringLiteral("options"), OptionsAction);
            break;
        case 'R':
            state.SelectedBackup.clear();
            Run(QStringLiteral("restore"), RestoreAction);
            break;
        case 'S':
            Run(QStringLiteral("save"), SaveAction);
            break;
        case 'T':
            startTray = true;
            break;
        case 'X':
            Run(QStringLiteral("delete backups"), DeleteAllBackupsAction);
            break;
        default:
            break;
        }
    }
    // /T takes effect after all other switches wherever it stood. It starts a separate process of
    // this executable with no arguments, so that process runs in tray mode, and this one does not
    // wait for it.
    if (startTray) {
        Trace(QStringLiteral("start tray"));
        QProcess::startDetached(ExecutablePath(), {});
    }
    return state.ExitCode;
}

} // namespace layvault
