/*
 * Drives the tray icon and its menu, and restores the saved layout by itself at start, after
 * screen changes and after a resume. The constructor builds the menu with each command id stored
 * as its action's data, then hooks the screen, logind and tray-host signals. start() reads the
 * options, shows the icon and starts polling for a tray host. Every menu command goes through
 * command(), which refuses while busy(): either an action of its own is running (m_running) or the
 * shared BusyCount is raised, as OptionsAction does. Menu texts and enabled states are worked out
 * again each time a menu is about to show.
 */
#include "tools/iconlayout/trayprogram.h"

#include "tools/iconlayout/aboutwindow.h"
#include "tools/iconlayout/backups.h"
#include "tools/iconlayout/commands.h"
#include "tools/iconlayout/common.h"
#include "tools/iconlayout/exchange.h"
#include "tools/iconlayout/exportimport.h"
#include "tools/iconlayout/layoutstore.h"
#include "tools/iconlayout/optionsdialog.h"
#include "tools/iconlayout/options.h"
#include "tools/iconlayout/trayentry.h"

#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

namespace layvault {

namespace {

// How long the about window shown as a splash at start stays open.
const int SplashMs = 1500;
// The desktop lays its icons out anew after a change of the screens: the
// restore waits until it is done.
const int SettleMs = 2000;
// The interval at which checkTrayHost polls for a tray host.
const int TrayWatchMs = 2000;

} // namespace

TrayProgram::TrayProgram(QObject *parent) : QObject(parent), m_icon(LayvaultIcon()), m_settle(this)
{
    // Each action carries its id as data, which action() and prepareMenu() look up; a click sends
    // that id to command().
    const auto add = [this](int id) {
        QAction *a = m_menu.addAction(QString());
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
    };
    add(CmdSave);
    add(CmdRestore);
    m_menu.addSeparator();
    // The submenu's own entry carries CmdRestoreBackup, so prepareMenu gives it a text and busy
    // disables it.
    m_menu.addMenu(&m_backupMenu)->setData(int(CmdRestoreBackup));
    m_menu.addSeparator();
    add(CmdImport);
    add(CmdExport);
    m_menu.addSeparator();
    add(CmdOptions);
    m_menu.addSeparator();
    add(CmdAbout);
    add(CmdExit);
    connect(&m_menu, &QMenu::aboutToShow, this, &TrayProgram::prepareMenu);
    connect(&m_backupMenu, &QMenu::aboutToShow, this, &TrayProgram::fillBackupMenu);

    m_icon.setToolTip(QStringLiteral("Layvault"));
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayProgram::activated);

    m_settle.setObjectName(QStringLiteral("tmrSettle"));
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    // displayChanged restarts this single-shot timer, so a burst of screen changes yields one
    // restore SettleMs after the last one; RestoreAtChange is read when the timer fires.
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (Options().RestoreAtChange == 1)
            autoRestore(QStringLiteral("restore at screen change"));
    });
    // Screens present now are watched here; screens added later are watched in the screenAdded
    // handler.
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watchScreen(screen);
        displayChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TrayProgram::displayChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &TrayProgram::displayChanged);

    // The connection is made by the SLOT string, so prepareForSleep must stay a slot with this
    // exact signature.
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                         this, SLOT(prepareForSleep(bool)));

    m_trayWatch.setInterval(TrayWatchMs);
    connect(&m_trayWatch, &QTimer::timeout, this, &TrayProgram::checkTrayHost);
    // Called once here so the entries have their texts before the menu first shows.
    prepareMenu();
}

TrayProgram::~TrayProgram()
{
    m_icon.hide();
}

void TrayProgram::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &TrayProgram::displayChanged);
}

void TrayProgram::start(bool splash)
{
    InitOptions();
    if (Options().RestoreAtStart == 1)
        autoRestore(QStringLiteral("restore at start"));
    if (splash) {
        AboutOwner() = nullptr;
        ShowAboutWindow();
        // Closes whatever about window is open then.
        QTimer::singleShot(SplashMs, this, [] {
            // Looked up when the timer fires, so a window the user already closed is simply not
            // found.
            if (AboutWindow *about = CurrentAboutWindow())
                about->close();
        });
    }
    // Without a tray host the icon stays hidden and a note goes to stderr; m_trayWatch keeps
    // polling, and checkTrayHost shows the icon once a host appears.
    m_trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    if (m_trayAvailable)
        m_icon.show();
    else
        std::fprintf(stderr, "Layvault: %s\n",
                     qPrintable(PickLangText(QStringLiteral("Kein Infobereich gefunden: das Symbol erscheint, sobald einer läuft. "
                                                            "Die Optionen öffnet \"Layvault /O\"."),
                                             QStringLiteral("No system tray found: the icon shows as soon as one runs. "
                                                            "\"Layvault /O\" opens the options."))));
    m_trayWatch.start();
}

// A tray host that appears (or comes back after a restart) gets the icon.
void TrayProgram::checkTrayHost()
{
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    if (available && !m_trayAvailable) {
        // Hiding first makes show() register the icon anew with the host that just appeared, even
        // when it was already shown for one that went away.
        m_icon.hide();
        m_icon.show();
    }
    m_trayAvailable = available;
}

QAction *TrayProgram::action(int id) const
{
    // The backup submenu is searched too, because its item ids reach command() as well; separators
    // carry no id and are skipped.
    for (const QMenu *menu : {&m_menu, &m_backupMenu}) {
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator() && a->data().toInt() == id)
                return a;
        }
    }
    return nullptr;
}

bool TrayProgram::busy() const
{
    return m_running || State().BusyCount > 0;
}

void TrayProgram::prepareMenu()
{
    // Options changed by another Layvault process count from here on.
    LoadOptions();
    // Entries with no data (id 0) are skipped; the submenu's entry has CmdRestoreBackup and gets
    // its text here.
    for (QAction *a : m_menu.actions()) {
        const int id = a->data().toInt();
        if (!a->isSeparator() && id != 0)
            a->setText(LangTextById(id));
    }
    // While busy, every entry, the backup submenu's included, is disabled, so no second action can
    // start from the menu.
    if (busy()) {
        for (QAction *a : m_menu.actions())
            a->setEnabled(false);
        return;
    }
    for (QAction *a : m_menu.actions())
        a->setEnabled(true);
    // Both actions exist because the constructor added them; Restore needs a layout stored under
    // the current resolution key that also differs.
    action(CmdRestore)->setEnabled(LayoutKeyExists(ResolutionKeyName()) && LayoutDiffersFromKey(QString()));
    action(CmdSave)->setEnabled(DesktopDiffersFromMainLayout());
}

void TrayProgram::fillBackupMenu()
{
    // Rebuilt from BuildBackupMenu at every show. Negative ids become separators, and id 0 is
    // shown but always disabled.
    m_backupMenu.clear();
    const bool isBusy = busy();
    for (const BackupMenuItem &item : BuildBackupMenu()) {
        if (item.id < 0) {
            m_backupMenu.addSeparator();
            continue;
        }
        QAction *a = m_backupMenu.addAction(item.text);
        a->setData(item.id);
        a->setEnabled(item.enabled && item.id != 0 && !isBusy);
        // The id is copied for the lambda; command() maps ids from BackupMenuFirstId onward to
        // BackupList() indices.
        const int id = item.id;
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
    }
}

void TrayProgram::activated(QSystemTrayIcon::ActivationReason reason)
{
    // A left click opens the same menu as a right click.
    if (reason == QSystemTrayIcon::Trigger && !busy())
        m_menu.popup(QCursor::pos());
}

void TrayProgram::run(const QString &name, const std::function<void()> &action)
{
    m_running = true;
    RunTracedAction(name, action);
    m_running = false;
}

void TrayProgram::command(int id)
{
    // Checked again here, since an item already on screen can still be clicked after an action has
    // started.
    if (busy())
        return;
    ProcessState &state = State();
    switch (id) {
    case CmdSave:
        run(QStringLiteral("save"), SaveAction);
        break;
    case CmdRestore:
        // SelectedBackup is shared state read by RestoreAction; it is cleared here and set in the
        // default case before each restore.
        state.SelectedBackup.clear();
        run(QStringLiteral("restore"), RestoreAction);
        break;
    case CmdOptions:
        state.OptionsTemplate = QStringLiteral("#200");
        run(QStringLiteral("options"), OptionsAction);
        // When the options run cleaned the store, the tray program ends just as on Exit.
        if (RegistryCleaned())
            emit finished();
        break;
    case CmdAbout:
        AboutOwner() = nullptr;
        ShowAboutWindow();
        break;
    case CmdExit:
        emit finished();
        break;
    case CmdExport:
        run(QStringLiteral("export"), ExportAction);
        break;
    case CmdImport:
        state.ImportFileName.clear();
        run(QStringLiteral("import"), ImportAction);
        break;
    case CmdDeleteBackups:
        run(QStringLiteral("delete backups"), DeleteAllBackupsAction);
        break;
    default:
        // With BackupMenuFirstId as f, id f+2 restores BackupList().at(2), but only while the list
        // still holds at least three backups; otherwise the click does nothing.
        if (id >= BackupMenuFirstId && id <= BackupMenuLastId && id - BackupMenuFirstId < BackupList().size()) {
            state.SelectedBackup = BackupList().at(id - BackupMenuFirstId);
            run(QStringLiteral("restore ") + state.SelectedBackup, RestoreAction);
        }
        break;
    }
}

void TrayProgram::displayChanged()
{
    m_settle.start();
}

void TrayProgram::prepareForSleep(bool sleeping)
{
    // logind sends true before a suspend and false after the resume; only the resume restores.
    if (!sleeping && Options().RestoreAtResume == 1)
        autoRestore(QStringLiteral("restore at resume"));
}

// No action lock, no undo copy, no question: the stored layout goes back.
void TrayProgram::autoRestore(const QString &why)
{
    Trace(why);
    RestoreLayout(QString());
}

} // namespace layvault
