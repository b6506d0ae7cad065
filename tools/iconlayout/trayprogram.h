#pragma once
// The tray program: the icon in the panel's tray, its menu with the backup
// submenu, and the automatic restores at start, after a change of the
// screens and after resume.

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

namespace layvault {

// Ids of the tray menu's commands.
enum TrayCommands : int {
    CmdSave = 3000,
    CmdRestore = 3001,
    CmdOptions = 3002,
    CmdAbout = 3003,
    CmdExit = 3004,
    CmdExport = 3005,
    CmdImport = 3006,
    CmdRestoreBackup = 3007,
    CmdDeleteBackups = 3008,
};

class TrayProgram : public QObject {
    Q_OBJECT
public:
    explicit TrayProgram(QObject *parent = nullptr);
    ~TrayProgram() override;

    // The start: options read again, the main layout restored when
    // RestoreAtStart asks for it, the splash (when splash), the icon.
    void start(bool splash = true);

    QMenu *menu() { return &m_menu; }
    QMenu *backupMenu() { return &m_backupMenu; }
    // The menu entry of a command id (the backup items too); null when none.
    QAction *action(int id) const;
    bool iconShown() const { return m_icon.isVisible(); }
    // How long the screens must be quiet before the restore after a change.
    void setSettleDelay(int ms) { m_settle.setInterval(ms); }

public slots:
    // Texts and states of the menu, before it shows.
    void prepareMenu();
    // The backup submenu, before it shows.
    void fillBackupMenu();
    void command(int id);
    // A screen changed; the restore follows once they are quiet.
    void displayChanged();
    // logind's signal around a suspend: false when the system resumed.
    void prepareForSleep(bool sleeping);

signals:
    // The program is to end (Exit, or the store was cleaned).
    void finished();

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void run(const QString &name, const std::function<void()> &action);
    void autoRestore(const QString &why);
    void watchScreen(QScreen *screen);
    void checkTrayHost();
    bool busy() const;

    QMenu m_menu;
    QMenu m_backupMenu;
    QSystemTrayIcon m_icon;
    // The wait for the screens to be quiet (tmrSettle, a child: tests end it).
    QTimer m_settle;
    QTimer m_trayWatch;
    bool m_trayAvailable = false;
    bool m_running = false;
};

} // namespace layvault
