#include "tools/iconlayout/desktophost.h"

#include "tools/iconlayout/fakedesktop.h"
#include "tools/iconlayout/xfcedesktophost.h"

#include <QByteArray>

#include <vector>

namespace layvault {

quint32 PackPosition(int x, int y)
{
    return (quint32(quint16(x))) | (quint32(quint16(y)) << 16);
}

int PositionX(quint32 packed)
{
    return qint16(quint16(packed & 0xFFFFu));
}

int PositionY(quint32 packed)
{
    return qint16(quint16(packed >> 16));
}

namespace {

// Where no supported desktop runs: the search stops at its first step.
class NoDesktopHost final : public DesktopHost {
public:
    bool attach() override { return false; }
    QString errorCode() const override { return QStringLiteral("0 2"); }
    bool open() override { return false; }
    void close() override {}
    int count() const override { return 0; }
    bool readItem(int, DesktopItem &) override { return false; }
    bool setItemPosition(int, quint32) override { return false; }
    bool alignToGrid() const override { return false; }
    bool autoArrange() const override { return false; }
    void toggleAlignToGrid() override {}
    void toggleAutoArrange() override {}
    bool commit() override { return false; }
    QString displayName() const override { return QString(); }
};

// A real desktop backend: its LAYVAULT_DESKTOP name, whether its desktop runs
// here (for "auto"), and its maker.
struct Backend {
    const char *name;
    bool (*runs)();
    std::unique_ptr<DesktopHost> (*make)();
};

const std::vector<Backend> &RealBackends()
{
    // One line per real desktop, in the order "auto" tries them.
    static const std::vector<Backend> backends = {
        {"xfce", &XfceDesktopRuns, &MakeXfceDesktopHost},
    };
    return backends;
}

} // namespace

std::unique_ptr<DesktopHost> CreateDesktopHost()
{
    const QByteArray choice = qgetenv("LAYVAULT_DESKTOP").trimmed().toLower();
    if (choice == "fake")
        return MakeFileFakeDesktop();
    for (const Backend &backend : RealBackends()) {
        if (choice == backend.name || ((choice.isEmpty() || choice == "auto") && backend.runs()))
            return backend.make();
    }
    return std::make_unique<NoDesktopHost>();
}

} // namespace layvault
