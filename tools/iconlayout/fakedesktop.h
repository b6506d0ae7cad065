#pragma once
// Fake desktops for tests and for running the tool where no desktop is
// supported: one held in the process, and one kept in a JSON file named by
// LAYVAULT_FAKE_DESKTOP_FILE, so that child processes see the same desktop.

#include "tools/iconlayout/desktophost.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace layvault {

struct FakeIcon {
    QString name;             // unique key
    QString text;             // label
    int x = 0;
    int y = 0;
    bool unreadable = false;  // readItem fails for it
};

struct FakeDesktopState {
    bool present = true;      // attach succeeds
    QString errorCode = QStringLiteral("0 2");  // told when not present
    bool notLaidOut = false;  // not present: runs, but no icons laid out for this size
    bool openFails = false;
    bool commitFails = false;  // the desktop does not keep what was placed
    bool alignToGrid = false;
    bool autoArrange = false;
    QList<FakeIcon> icons;
    // What was done to the desktop, in order: "grid on", "grid off",
    // "auto on", "auto off", "move <index> <x> <y>", "commit".
    QStringList log;
};

// A desktop over a state the caller owns (the state outlives the host).
class FakeDesktopHost : public DesktopHost {
public:
    explicit FakeDesktopHost(FakeDesktopState &state) : m_state(state) {}
    bool attach() override;
    QString errorCode() const override;
    bool notLaidOut() const override { return !m_state.present && m_state.notLaidOut; }
    bool open() override;
    void close() override;
    int count() const override;
    bool readItem(int index, DesktopItem &item) override;
    bool setItemPosition(int index, quint32 position) override;
    bool alignToGrid() const override;
    bool autoArrange() const override;
    void toggleAlignToGrid() override;
    void toggleAutoArrange() override;
    bool commit() override;
    QString displayName() const override;

protected:
    // Called after every change of the state.
    virtual void changed() {}
    FakeDesktopState &m_state;
};

// The state kept in a JSON file; false when the file can't be read or parsed.
bool LoadFakeDesktop(const QString &path, FakeDesktopState &state);
bool SaveFakeDesktop(const QString &path, const FakeDesktopState &state);

// The fake desktop of the file named by LAYVAULT_FAKE_DESKTOP_FILE. A missing
// or unreadable file is a desktop that is not there.
std::unique_ptr<DesktopHost> MakeFileFakeDesktop();

} // namespace layvault
