#pragma once
// The Xfce desktop (xfdesktop 4.18) behind Layvault's desktop interface.
//
// The desktop keeps its icons' grid cells in a per-size file (see
// xfce/xfceiconfile.h) and reads it only when it builds its icon view. Moves
// are therefore collected and written at commit: the icon view is switched
// off through the settings daemon (the desktop then writes what it still had
// pending), the file is replaced, the view is switched back on and reads it,
// and the file is read back to confirm that the desktop kept the new cells.
// A position is a cell: x is the column, y the row.

#include "tools/iconlayout/desktophost.h"
#include "tools/iconlayout/xfce/xfceiconfile.h"

#include <QHash>
#include <QPair>
#include <QSize>

namespace layvault {

class XfceDesktopHost final : public DesktopHost {
public:
    XfceDesktopHost() = default;

    bool attach() override;
    QString errorCode() const override { return m_errorCode; }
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
    // Writes the moves and has the desktop read them; false (with one line
    // on standard error) when the desktop did not keep them.
    bool commit() override;
    QString displayName() const override { return QStringLiteral("Xfce"); }

    // What went wrong in the last failed open or commit, for the log line.
    QString lastError() const { return m_lastError; }

private:
    bool fail(int step, int errorNumber);
    bool readFile(xfce::IconFile &file);
    bool writeFile(const xfce::IconFile &file);
    bool reload();
    bool allPendingIn(const xfce::IconFile &file) const;

    QString m_errorCode;
    QString m_lastError;
    QString m_path;
    xfce::IconFile m_file;
    bool m_open = false;
    // Moves since open: icon key -> (row, col).
    QHash<QString, QPair<int, int>> m_pending;
};

// Whether the session is an Xfce one (XDG_CURRENT_DESKTOP lists XFCE).
bool XfceDesktopRuns();
std::unique_ptr<DesktopHost> MakeXfceDesktopHost();

} // namespace layvault
