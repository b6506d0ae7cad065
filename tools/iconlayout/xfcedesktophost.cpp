#include "tools/iconlayout/xfcedesktophost.h"

#include "tools/iconlayout/xfce/xfconfclient.h"
#include "tools/iconlayout/xfce/xfceworkarea.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>

#include <cerrno>

namespace layvault {

namespace {

const QString kDesktopService = QStringLiteral("org.xfce.xfdesktop");
const QString kChannel = QStringLiteral("xfce4-desktop");
const QString kStyleProperty = QStringLiteral("/desktop-icons/style");
// The icon style that shows no icons: the desktop drops its icon view.
constexpr int kStyleNone = 0;

// The desktop saves moved icons one second after the last move; these waits
// leave room for that.
constexpr int kPollMs = 100;
constexpr int kQuietMs = 600;        // no change for this long: its pending write is done
constexpr int kFlushTimeoutMs = 4000;
constexpr int kSettleMs = 1500;      // after the view is back: room for a save of its own
constexpr int kConfirmTimeoutMs = 8000;

// Size, time and inode of the file, to see when the desktop stops writing it.
QString FileStamp(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    return QStringLiteral("%1 %2 %3").arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch());
}

// Waits until the file has not changed for kQuietMs, at most timeoutMs.
void WaitUntilQuiet(const QString &path, int timeoutMs)
{
    QElapsedTimer total;
    total.start();
    QString last = FileStamp(path);
    QElapsedTimer quiet;
    quiet.start();
    while (total.elapsed() < timeoutMs) {
        QThread::msleep(kPollMs);
        const QString now = FileStamp(path) + (QFileInfo::exists(path + QStringLiteral(".new")) ? "+" : "");
        if (now != last) {
            last = now;
            quiet.restart();
        } else if (quiet.elapsed() >= kQuietMs) {
            return;
        }
    }
}

QString Label(const QString &key)
{
    // A file icon's key is its path; others are their label already.
    if (key.startsWith(u'/')) {
        const QString name = QFileInfo(key).fileName();
        return name.isEmpty() ? key : name;
    }
    return key;
}

} // namespace

bool XfceDesktopRuns()
{
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    for (const QString &name : desktops.split(u':', Qt::SkipEmptyParts)) {
        if (name.compare(QLatin1String("XFCE"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::unique_ptr<DesktopHost> MakeXfceDesktopHost()
{
    return std::make_unique<XfceDesktopHost>();
}

bool XfceDesktopHost::fail(int step, int errorNumber)
{
    m_errorCode = QStringLiteral("%1 %2").arg(step).arg(errorNumber);
    return false;
}

bool XfceDesktopHost::attach()
{
    m_errorCode.clear();
    m_lastError.clear();
    // Step 0: the desktop process on the session bus.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(kDesktopService).value()) {
        m_lastError = QStringLiteral("xfdesktop is not running on the session bus");
        return fail(0, ENOENT);
    }
    // Step 1: the settings daemon that switches its icon view.
    xfce::XfconfClient xfconf(bus);
    if (!xfconf.reachable()) {
        m_lastError = QStringLiteral("xfconf: ") + xfconf.error();
        return fail(1, ECONNREFUSED);
    }
    // Step 2: the work area that names the icon file.
    QSize size;
    QString why;
    if (!xfce::ReadIconViewSize(size, why)) {
        m_lastError = why;
        return fail(2, ENXIO);
    }
    // Step 3: the icon file of this size.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/xfce4/desktop");
    m_path = dir + u'/' + xfce::IconFileName(size);
    QFileInfo info(m_path);
    if (!info.isFile() || !info.isReadable()) {
        m_lastError = QStringLiteral("no icon file ") + m_path;
        return fail(3, info.exists() ? EACCES : ENOENT);
    }
    return true;
}

bool XfceDesktopHost::readFile(xfce::IconFile &file)
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_lastError = m_path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    file = xfce::IconFile::parse(f.readAll());
    return true;
}

bool XfceDesktopHost::writeFile(const xfce::IconFile &file)
{
    // A new file renamed onto the old one: the desktop never reads half a
    // file. The "latest" link points at the path and stays as it is.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write(file.serialize()) < 0 || !f.commit()) {
        m_lastError = m_path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    return true;
}

bool XfceDesktopHost::open()
{
    m_pending.clear();
    m_open = !m_path.isEmpty() && readFile(m_file);
    return m_open;
}

void XfceDesktopHost::close()
{
    m_open = false;
    m_pending.clear();
    m_file = xfce::IconFile();
}

int XfceDesktopHost::count() const
{
    return m_open ? int(m_file.icons().size()) : 0;
}

bool XfceDesktopHost::readItem(int index, DesktopItem &item)
{
    if (!m_open || index < 0 || index >= m_file.icons().size())
        return false;
    const xfce::IconEntry &entry = m_file.icons().at(index);
    if (!entry.readable)
        return false;
    item.name = entry.name;
    item.text = Label(entry.name);
    item.position = PackPosition(entry.col, entry.row);
    return true;
}

bool XfceDesktopHost::setItemPosition(int index, quint32 position)
{
    if (!m_open || index < 0 || index >= m_file.icons().size())
        return false;
    const QString name = m_file.icons().at(index).name;
    const int col = PositionX(position);
    const int row = PositionY(position);
    if (!m_file.icons().at(index).readable || !m_file.setPosition(name, row, col))
        return false;
    m_pending.insert(name, qMakePair(row, col));
    return true;
}

bool XfceDesktopHost::allPendingIn(const xfce::IconFile &file) const
{
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        const int i = file.indexOf(it.key());
        if (i < 0)
            return false;
        const xfce::IconEntry &entry = file.icons().at(i);
        if (!entry.readable || entry.row != it.value().first || entry.col != it.value().second)
            return false;
    }
    return true;
}

bool XfceDesktopHost::reload()
{
    if (!m_open) {
        m_lastError = QStringLiteral("the icon file is not open");
        return false;
    }
    if (m_pending.isEmpty())
        return true;

    xfce::XfconfClient xfconf;
    const std::optional<QVariant> style = xfconf.property(kChannel, kStyleProperty);
    if (!style && !xfconf.error().isEmpty()) {
        m_lastError = QStringLiteral("xfconf: ") + xfconf.error();
        return false;
    }
    // Without its view the desktop writes what it had pending and then
    // leaves the file alone.
    if (!xfconf.setProperty(kChannel, kStyleProperty, QVariant(qint32(kStyleNone)))) {
        m_lastError = QStringLiteral("xfconf: ") + xfconf.error();
        return false;
    }
    WaitUntilQuiet(m_path, kFlushTimeoutMs);

    // The moves go onto what the desktop holds now, so icons it added or
    // moved meanwhile are kept.
    xfce::IconFile fresh;
    bool ok = readFile(fresh);
    if (ok) {
        // An icon that stands in a cell a moved icon goes to gives way: the
        // desktop puts it in a free cell (it would otherwise keep one of the
        // two where it is and push the other aside).
        QSet<QPair<int, int>> targets;
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            targets.insert(it.value());
        QStringList inTheWay;
        for (const xfce::IconEntry &entry : fresh.icons()) {
            if (entry.readable && !m_pending.contains(entry.name) && targets.contains({entry.row, entry.col}))
                inTheWay.append(entry.name);
        }
        for (const QString &name : inTheWay)
            fresh.forgetPosition(name);
        // An icon gone from the desktop meanwhile has nothing to restore.
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (fresh.setPosition(it.key(), it.value().first, it.value().second))
                ++it;
            else
                it = m_pending.erase(it);
        }
        ok = writeFile(fresh);
    }

    // The view comes back as it was (the default when the style was unset)
    // and reads the file.
    const bool restored = style ? xfconf.setProperty(kChannel, kStyleProperty, *style)
                                : xfconf.resetProperty(kChannel, kStyleProperty);
    if (!restored) {
        m_lastError = QStringLiteral("xfconf: ") + xfconf.error();
        return false;
    }
    if (!ok)
        return false;

    // Confirm: once the desktop has had time to save its own view, the file
    // must still hold every moved icon in its new cell.
    QThread::msleep(kSettleMs);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        WaitUntilQuiet(m_path, kFlushTimeoutMs);
        xfce::IconFile back;
        if (readFile(back) && allPendingIn(back)) {
            m_file = back;
            return true;
        }
        if (waited.elapsed() >= kConfirmTimeoutMs)
            break;
        QThread::msleep(kPollMs);
    }
    m_lastError = QStringLiteral("the desktop did not keep the restored icon positions");
    return false;
}

bool XfceDesktopHost::commit()
{
    if (reload())
        return true;
    // The caller reports the failed restore by its exit code; this is the why.
    QTextStream(stderr) << "Layvault: Xfce desktop: " << m_lastError << Qt::endl;
    return false;
}

} // namespace layvault
