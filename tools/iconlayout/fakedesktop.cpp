/*
 * Implements the fake desktop over a FakeDesktopState. Queries answer from the state's flags,
 * while moves, toggles and commits change the state, append an entry to its log and then call
 * changed(). LoadFakeDesktop and SaveFakeDesktop map the state to and from a JSON object, and the
 * load reads the same keys the save writes. The file-backed host reloads its state from the file
 * at attach and rewrites the file after every change, so separate processes see one shared
 * desktop.
 */
#include "tools/iconlayout/fakedesktop.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace layvault {

bool FakeDesktopHost::attach()
{
    // Only reports the present flag and loads nothing; the file-backed host fills the state before
    // it calls this.
    return m_state.present;
}

QString FakeDesktopHost::errorCode() const
{
    return m_state.errorCode;
}

bool FakeDesktopHost::open()
{
    return !m_state.openFails;
}

void FakeDesktopHost::close() {}

int FakeDesktopHost::count() const
{
    return int(m_state.icons.size());
}

bool FakeDesktopHost::readItem(int index, DesktopItem &item)
{
    // Out-of-range indexes and icons marked unreadable both fail, and item is then left untouched.
    if (index < 0 || index >= m_state.icons.size() || m_state.icons[index].unreadable)
        return false;
    const FakeIcon &icon = m_state.icons[index];
    item.name = icon.name;
    item.text = icon.text;
    item.position = PackPosition(icon.x, icon.y);
    return true;
}

// Unlike readItem, this does not check the unreadable flag, so an unreadable icon can still be
// moved.
bool FakeDesktopHost::setItemPosition(int index, quint32 position)
{
    if (index < 0 || index >= m_state.icons.size())
        return false;
    FakeIcon &icon = m_state.icons[index];
    icon.x = PositionX(position);
    icon.y = PositionY(position);
    // For example, moving icon 2 to (100, 40) logs "move 2 100 40", using the values stored after
    // unpacking.
    m_state.log << QStringLiteral("move %1 %2 %3").arg(index).arg(icon.x).arg(icon.y);
    // Runs after the log entry, so a saving host writes the new position and its log entry
    // together.
    changed();
    return true;
}

bool FakeDesktopHost::alignToGrid() const
{
    return m_state.alignToGrid;
}

bool FakeDesktopHost::autoArrange() const
{
    return m_state.autoArrange;
}

void FakeDesktopHost::toggleAlignToGrid()
{
    m_state.alignToGrid = !m_state.alignToGrid;
    m_state.log << (m_state.alignToGrid ? QStringLiteral("grid on") : QStringLiteral("grid off"));
    changed();
}

void FakeDesktopHost::toggleAutoArrange()
{
    m_state.autoArrange = !m_state.autoArrange;
    m_state.log << (m_state.autoArrange ? QStringLiteral("auto on") : QStringLiteral("auto off"));
    changed();
}

bool FakeDesktopHost::commit()
{
    // The attempt is logged and saved even when commitFails makes the call return false.
    m_state.log << QStringLiteral("commit");
    changed();
    return !m_state.commitFails;
}

QString FakeDesktopHost::displayName() const
{
    return QStringLiteral("fake");
}

bool LoadFakeDesktop(const QString &path, FakeDesktopState &state)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    // Reset first, so a key missing from the file takes its default rather than a value left over
    // from before.
    state = FakeDesktopState();
    // A file without "present" describes a desktop that is there.
    state.present = root.value(QStringLiteral("present")).toBool(true);
    state.errorCode = root.value(QStringLiteral("errorCode")).toString(state.errorCode);
    state.notLaidOut = root.value(QStringLiteral("notLaidOut")).toBool(false);
    state.openFails = root.value(QStringLiteral("openFails")).toBool(false);
    state.alignToGrid = root.value(QStringLiteral("alignToGrid")).toBool(false);
    state.autoArrange = root.value(QStringLiteral("autoArrange")).toBool(false);
    for (const QJsonValue &v : root.value(QStringLiteral("icons")).toArray()) {
        // An entry that is not an object reads as an empty object, which gives an icon with an
        // empty name at (0, 0).
        const QJsonObject o = v.toObject();
        FakeIcon icon;
        icon.name = o.value(QStringLiteral("name")).toString();
        // The label falls back to the name when "text" is absent.
        icon.text = o.value(QStringLiteral("text")).toString(icon.name);
        icon.x = o.value(QStringLiteral("x")).toInt();
        icon.y = o.value(QStringLiteral("y")).toInt();
        icon.unreadable = o.value(QStringLiteral("unreadable")).toBool(false);
        state.icons << icon;
    }
    for (const QJsonValue &v : root.value(QStringLiteral("log")).toArray())
        state.log << v.toString();
    return true;
}

bool SaveFakeDesktop(const QString &path, const FakeDesktopState &state)
{
    QJsonObject root;
    root.insert(QStringLiteral("present"), state.present);
    root.insert(QStringLiteral("errorCode"), state.errorCode);
    root.insert(QStringLiteral("notLaidOut"), state.notLaidOut);
    root.insert(QStringLiteral("openFails"), state.openFails);
    root.insert(QStringLiteral("alignToGrid"), state.alignToGrid);
    root.insert(QStringLiteral("autoArrange"), state.autoArrange);
    QJsonArray icons;
    for (const FakeIcon &icon : state.icons) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), icon.name);
        o.insert(QStringLiteral("text"), icon.text);
        o.insert(QStringLiteral("x"), icon.x);
        o.insert(QStringLiteral("y"), icon.y);
        // Written only when true; on load, a missing key reads as false.
        if (icon.unreadable)
            o.insert(QStringLiteral("unreadable"), true);
        icons.append(o);
    }
    root.insert(QStringLiteral("icons"), icons);
    root.insert(QStringLiteral("log"), QJsonArray::fromStringList(state.log));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a concurrent
    // reader never sees a half-written desktop.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson());
    return file.commit();
}

namespace {

// Holds its own state, read from the file at attach and written back after
// every change.
class FileFakeDesktopHost final : public FakeDesktopHost {
public:
    explicit FileFakeDesktopHost(const QString &path) : FakeDesktopHost(m_own), m_path(path) {}
    bool attach() override
    {
        // An empty path or an unreadable file leaves a fresh state that is not present, so no
        // icons from an earlier load remain.
        if (m_path.isEmpty() || !LoadFakeDesktop(m_path, m_own)) {
            m_own = FakeDesktopState();
            m_own.present = false;
            return false;
        }
        return FakeDesktopHost::attach();
    }

protected:
    // The result of the save is ignored, so a failed write does not stop the change in memory.
    void changed() override { SaveFakeDesktop(m_path, m_own); }

private:
    FakeDesktopState m_own;
    QString m_path;
};

} // namespace

std::unique_ptr<DesktopHost> MakeFileFakeDesktop()
{
    // The variable is read each time a host is made; if it is unset, the path is empty and attach
    // fails.
    return std::make_unique<FileFakeDesktopHost>(QString::fromLocal8Bit(qgetenv("LAYVAULT_FAKE_DESKTOP_FILE")));
}

} // namespace layvault
