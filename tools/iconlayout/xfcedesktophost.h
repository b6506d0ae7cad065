#pragma once
// The Xfce desktop (xfdesktop 4.18) behind Layvault's desktop interface.
//
// The desktop keeps its icons' grid cells in a per-size file (see
// xfce/xfceiconfile.h) and reads it only when it starts. Moves are therefore
// collected and written at commit: the desktop is asked to quit (it writes
// what it still had pending), the file is replaced, the desktop is started
// again as it was (see xfce/xfdesktopprocess.h), and once it owns its bus
// name and shows its window the file is read back to confirm that it kept
// the new cells. Without a move the desktop is left alone, also when every
// move set is left undone (see xfce/xfcemoveplan.h).
// A position is a cell: x is the column, y the row. An icon is named as
// XfceLayoutName says: by its file's path relative to the Desktop folder or
// by its label, so a layout fits another user's or machine's same icons.

#include "tools/iconlayout/desktophost.h"
#include "tools/iconlayout/xfce/xfceiconfile.h"
#include "tools/iconlayout/xfce/xfcemoveplan.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QSize>

#include <functional>

namespace layvault {

class XfceDesktopHost final : public DesktopHost {
public:
    // Icons named by the user's Desktop and home folders.
    XfceDesktopHost();
    // Icons named by these folders instead (tests of the file side).
    XfceDesktopHost(QString desktopFolder, QString homeFolder);

    bool attach() override;
    // The part of attach that follows once the session is found: the icon
    // files of size in folder. Tests of the file side call it in attach's
    // place.
    bool attachFiles(const QString &folder, QSize size);
    QString errorCode() const override { return m_errorCode; }
    bool notLaidOut() const override { return m_notLaidOut; }
    bool open() override;
    void close() override;
    int count() const override;
    bool readItem(int index, DesktopItem &item) override;
    bool setItemPosition(int index, quint32 position) override;
    // The desktop has no Align to Grid nor Auto Arrange switch (its icons
    // always sit in grid cells): reported off, toggles do nothing.
    bool alignToGrid() const override { return false; }
    bool autoArrange() const override { return false; }
    void toggleAlignToGrid() override {}
    void toggleAutoArrange() override {}
    // Writes the moves and has the desktop read them; false when the desktop
    // did not keep them or does not show its icons afterwards.
    bool commit() override;
    QString failure() const override { return m_lastError; }
    QString displayName() const override { return QStringLiteral("Xfce"); }
    QString layoutName(const QString &storedName) const override;

private:
    bool fail(int step, int errorNumber);
    bool readFile(xfce::IconFile &file);
    bool writeFile(const xfce::IconFile &file);
    bool reload();
    // The plan of the moves set since open onto file, and what it says of
    // each move left undone.
    xfce::MovePlan planMoves(const xfce::IconFile &file, QStringList &left) const;
    bool mergePending(xfce::IconFile &fresh, QStringList &left);
    bool desktopShown();
    QString readPath() const;
    bool allPendingIn(const xfce::IconFile &file) const;

    QString m_errorCode;
    bool m_notLaidOut = false;
    QString m_lastError;
    QString m_path;         // the icon file of the current size
    QString m_latestPath;   // the desktop's latest file, read while m_path is missing
    QString m_desktopFolder;
    QString m_homeFolder;
    xfce::IconFile m_file;
    bool m_open = false;
    // The cells set since open, also those the icons stand in already:
    // icon key -> (row, col).
    QHash<QString, QPair<int, int>> m_targets;
    bool m_moves = false;  // a set cell differs from where its icon stood
    // The moves written by the last commit, which the desktop must keep.
    QHash<QString, QPair<int, int>> m_pending;
    // The desktop started again by the last commit (0: none), and how.
    qint64 m_restartedPid = 0;
    QString m_startCommand;
};

// The layout name of the icon key: a path in desktopFolder relative to it,
// the desktop's own icons (the file system "/", homeFolder, the trash) by
// their label, any other key (a volume) as it is.
QString XfceLayoutName(const QString &key, const QString &desktopFolder, const QString &homeFolder);

// Drops the file's entries whose icon is gone: a file the desktop had an
// icon for while it last ran, deleted since (it keeps the entry until it
// saves a move). Other entries (labels, volumes, the trash) are kept.
void DropGoneIcons(xfce::IconFile &file);

// Which file holds the icon positions of a screen size: its own file, else
// the desktop's latest file; None when the desktop has written neither (it
// has not laid out icons for this size yet), Unreadable when the file to read
// can't be read.
enum class XfceIconSource { Own, Latest, None, Unreadable };
XfceIconSource FindXfceIconFile(const QString &sizePath, const QString &latestPath);

// The time the waits for the desktop's own saves go by: milliseconds since
// the command started (the program's start), the wall-clock time the file's
// modification time is compared with, and a pause. Tests set a clock of
// their own; an empty member takes the real one. Returns the previous clock.
struct XfceWaitClock {
    std::function<qint64()> sinceStart;
    std::function<QDateTime()> now;
    std::function<void(int ms)> sleep;
};
XfceWaitClock SetXfceWaitClock(XfceWaitClock clock);

// Whether the session is an Xfce one (XDG_CURRENT_DESKTOP lists XFCE).
bool XfceDesktopRuns();
std::unique_ptr<DesktopHost> MakeXfceDesktopHost();

} // namespace layvault
