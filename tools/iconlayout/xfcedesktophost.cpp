#include "tools/iconlayout/xfcedesktophost.h"

#include "tools/iconlayout/common.h"
#include "tools/iconlayout/xfce/xfcemoveplan.h"
#include "tools/iconlayout/xfce/xfcereason.h"
#include "tools/iconlayout/xfce/xfconfclient.h"
#include "tools/iconlayout/xfce/xfceworkarea.h"
#include "tools/iconlayout/xfce/xfdesktopprocess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace layvault {

namespace {

const QString kDesktopService = QLatin1String(xfce::kDesktopBusName);

// The desktop saves moved icons one second after the last move; these waits
// leave room for that.
constexpr int kPollMs = 100;
constexpr int kSaveDelayMs = 1000;   // the desktop's own delay before it saves a move
constexpr int kQuietMs = 600;        // no change for this long: its pending write is done
constexpr int kFirstReadMs = 1500;   // a move made just before the command is saved by then
constexpr int kFlushTimeoutMs = 4000;
constexpr int kQuitTimeoutMs = 4000;
constexpr int kStartTimeoutMs = 10000;
constexpr int kSettleMs = 500;       // after the restart: room for a save of its own
constexpr int kConfirmTimeoutMs = 6000;

// Started with the program: the waits count from the command's start.
const QElapsedTimer g_sinceStart = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
}();

XfceWaitClock g_clock;

qint64 SinceStart()
{
    return g_clock.sinceStart ? g_clock.sinceStart() : g_sinceStart.elapsed();
}

QDateTime WallNow()
{
    return g_clock.now ? g_clock.now() : QDateTime::currentDateTime();
}

void Pause(int ms)
{
    if (g_clock.sleep)
        g_clock.sleep(ms);
    else
        QThread::msleep(ms);
}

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
    const qint64 begun = SinceStart();
    QString last = FileStamp(path);
    qint64 quietSince = begun;
    while (SinceStart() - begun < timeoutMs) {
        Pause(kPollMs);
        const QString now = FileStamp(path) + (QFileInfo::exists(path + QStringLiteral(".new")) ? "+" : "");
        if (now != last) {
            last = now;
            quietSince = SinceStart();
        } else if (SinceStart() - quietSince >= kQuietMs) {
            return;
        }
    }
}

// Waits until a move the desktop may still have to save is in the file:
// at least kFirstReadMs from the command's start, and the file unchanged for
// longer than the desktop's save delay (at most kFlushTimeoutMs).
void WaitForPendingSave(const QString &path)
{
    const qint64 begun = SinceStart();
    while (SinceStart() - begun < kFlushTimeoutMs) {
        const QFileInfo info(path);
        // A missing file has nothing pending to read.
        const qint64 age = info.exists() ? info.lastModified().msecsTo(WallNow()) : kSaveDelayMs + kPollMs + 1;
        if (SinceStart() >= kFirstReadMs && age > kSaveDelayMs + kPollMs)
            return;
        Pause(kPollMs);
    }
}

QString DesktopFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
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

QString XfceLayoutName(const QString &key, const QString &desktopFolder, const QString &homeFolder)
{
    // A file on the Desktop is named relative to it, and the desktop's own
    // icons by their label (as the desktop shows them untranslated), so a
    // layout fits the same icons of another user or machine.
    const QString prefix = desktopFolder + u'/';
    if (!desktopFolder.isEmpty() && key.startsWith(prefix) && key.size() > prefix.size())
        return key.mid(prefix.size());
    if (key == QLatin1String("/"))
        return QStringLiteral("File System");
    if (!homeFolder.isEmpty() && key == homeFolder)
        return QStringLiteral("Home");
    if (key == QLatin1String("trash:///"))
        return QStringLiteral("Trash");
    return key;
}

void DropGoneIcons(xfce::IconFile &file)
{
    // Only a path can be checked; one that can't be looked up for another
    // reason than its absence is kept.
    const auto gone = [](const QByteArray &path) {
        struct stat info;
        return path.startsWith('/') && ::lstat(path.constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
    };
    for (qsizetype i = file.icons().size() - 1; i >= 0; --i) {
        const QList<QByteArray> &names = file.icons().at(i).wholeNames;
        if (!names.isEmpty() && std::all_of(names.cbegin(), names.cend(), gone))
            file.removeIcon(int(i));
    }
}

XfceWaitClock SetXfceWaitClock(XfceWaitClock clock)
{
    XfceWaitClock previous = std::move(g_clock);
    g_clock = std::move(clock);
    return previous;
}

XfceIconSource FindXfceIconFile(const QString &sizePath, const QString &latestPath)
{
    const bool own = QFileInfo::exists(sizePath);
    if (!own && !QFileInfo::exists(latestPath))
        return XfceIconSource::None;
    const QFileInfo info(own ? sizePath : latestPath);
    if (!info.isFile() || !info.isReadable())
        return XfceIconSource::Unreadable;
    return own ? XfceIconSource::Own : XfceIconSource::Latest;
}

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

XfceDesktopHost::XfceDesktopHost() : XfceDesktopHost(DesktopFolder(), QDir::cleanPath(QDir::homePath()))
{
}

XfceDesktopHost::XfceDesktopHost(QString desktopFolder, QString homeFolder)
    : m_desktopFolder(std::move(desktopFolder)), m_homeFolder(std::move(homeFolder))
{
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
    m_notLaidOut = false;
    xfce::SetReasonLanguage(Lang());
    // Step 0: the desktop process on the session bus.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.interface()->isServiceRegistered(kDesktopService).value()) {
        m_lastError = PickLangText(QStringLiteral("xfdesktop läuft nicht auf dem Session-Bus"),
                                   QStringLiteral("xfdesktop is not running on the session bus"));
        return fail(0, ENOENT);
    }
    // Step 1: the settings daemon the desktop takes its settings from.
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
    return attachFiles(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/xfce4/desktop"),
                       size);
}

bool XfceDesktopHost::attachFiles(const QString &folder, QSize size)
{
    m_errorCode.clear();
    m_lastError.clear();
    m_notLaidOut = false;
    m_path = folder + u'/' + xfce::IconFileName(size);
    // A size the desktop has not saved icons for yet: it shows them from its
    // latest file, which a restore then writes as this size's file.
    m_latestPath = folder + QStringLiteral("/icons.screen.latest.rc");
    switch (FindXfceIconFile(m_path, m_latestPath)) {
    case XfceIconSource::None:
        m_notLaidOut = true;
        m_lastError = PickLangText(QStringLiteral("der Desktop hat die Icons für diese Bildschirmgröße noch nicht angeordnet: %1 fehlt"),
                                   QStringLiteral("the desktop has not laid out its icons for this size yet: no %1"))
                          .arg(m_path);
        return fail(3, ENOENT);
    case XfceIconSource::Unreadable:
        m_lastError = PickLangText(QStringLiteral("die Icon-Datei kann nicht gelesen werden: %1"),
                                   QStringLiteral("the icon file can't be read: %1"))
                          .arg(readPath());
        return fail(3, EACCES);
    case XfceIconSource::Own:
    case XfceIconSource::Latest:
        break;
    }
    return true;
}

QString XfceDesktopHost::readPath() const
{
    return QFileInfo::exists(m_path) ? m_path : m_latestPath;
}

bool XfceDesktopHost::readFile(xfce::IconFile &file)
{
    QFile f(readPath());
    if (!f.open(QIODevice::ReadOnly)) {
        m_lastError = f.fileName() + QStringLiteral(": ") + f.errorString();
        return false;
    }
    file = xfce::IconFile::parse(f.readAll());
    // An entry whose icon is gone is neither an icon nor in any icon's way.
    DropGoneIcons(file);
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
    m_targets.clear();
    m_moves = false;
    m_pending.clear();
    m_restartedPid = 0;
    if (m_path.isEmpty())
        return m_open = false;
    WaitForPendingSave(readPath());
    m_open = readFile(m_file);
    return m_open;
}

void XfceDesktopHost::close()
{
    m_open = false;
    m_targets.clear();
    m_moves = false;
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
    item.name = XfceLayoutName(entry.name, m_desktopFolder, m_homeFolder);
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
    const xfce::IconEntry &entry = m_file.icons().at(index);
    if (!entry.readable)
        return false;
    // An icon already in its cell is no move (without moves the desktop is
    // not restarted), but it holds the cell.
    if (entry.row != row || entry.col != col) {
        if (!m_file.setPosition(name, row, col))
            return false;
        m_moves = true;
    }
    m_targets.insert(name, qMakePair(row, col));
    return true;
}

bool XfceDesktopHost::desktopShown()
{
    const qint64 pid = xfce::DesktopBusOwner(QDBusConnection::sessionBus());
    if (pid <= 0) {
        // The desktop this restore started came back, then ended: the user
        // is left without one.
        if (m_restartedPid > 0 && !xfce::ProcessRuns(m_restartedPid))
            m_lastError = PickLangText(QStringLiteral("der neu gestartete Desktop (Prozess %1) hat sich beendet, nachdem er wieder "
                                                      "erschienen war; starten Sie ihn mit: %2"),
                                       QStringLiteral("the restarted desktop (process %1) ended after it came back; start it with: %2"))
                              .arg(m_restartedPid)
                              .arg(m_startCommand);
        else
            m_lastError = PickLangText(QStringLiteral("der Desktop besitzt seinen Bus-Namen %1 nicht"),
                                       QStringLiteral("the desktop does not own its bus name %1"))
                              .arg(kDesktopService);
        return false;
    }
    if (!xfce::DesktopWindowShown(pid)) {
        m_lastError = PickLangText(QStringLiteral("der Desktop (Prozess %1) zeigt kein Desktop-Fenster"),
                                   QStringLiteral("the desktop (process %1) shows no desktop window"))
                          .arg(pid);
        return false;
    }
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

xfce::MovePlan XfceDesktopHost::planMoves(const xfce::IconFile &file, QStringList &left) const
{
    QList<xfce::CellMove> moves;
    for (auto it = m_targets.cbegin(); it != m_targets.cend(); ++it)
        moves.append({it.key(), it.value().first, it.value().second});
    const xfce::MovePlan plan = xfce::PlanMoves(file, moves);
    // Each icon left where it is, and what holds its cell.
    left.clear();
    for (const xfce::LeftMove &move : plan.left)
        left.append(xfce::LeftReason(move, [this](const QString &name) { return layoutName(name); }));
    return plan;
}

bool XfceDesktopHost::mergePending(xfce::IconFile &fresh, QStringList &left)
{
    const xfce::MovePlan plan = planMoves(fresh, left);
    xfce::ApplyMovePlan(fresh, plan);
    m_pending.clear();
    for (const xfce::CellMove &move : plan.made)
        m_pending.insert(move.name, qMakePair(move.row, move.col));
    return writeFile(fresh);
}

bool XfceDesktopHost::reload()
{
    if (!m_open) {
        m_lastError = PickLangText(QStringLiteral("die Icon-Datei ist nicht geöffnet"), QStringLiteral("the icon file is not open"));
        return false;
    }
    // Nothing moves: the desktop is left alone.
    if (!m_moves)
        return true;

    // The moves are planned on what the desktop shows before it is asked to
    // quit: when every move is left undone nothing moves, and it runs on.
    // What it still had to save is written first.
    WaitForPendingSave(readPath());
    QStringList left;
    {
        xfce::IconFile shown;
        if (!readFile(shown))
            return false;
        if (planMoves(shown, left).made.isEmpty()) {
            m_file = shown;
            if (left.isEmpty())
                return true;
            m_lastError = left.join(QStringLiteral("; "));
            return false;
        }
    }

    const QDBusConnection bus = QDBusConnection::sessionBus();
    xfce::DesktopProcess desktop;
    QString why;
    if (!xfce::ReadDesktopProcess(bus, desktop, why)) {
        m_lastError = why;
        return false;
    }
    if (!xfce::QuitDesktop(bus, desktop.pid, kQuitTimeoutMs, why)) {
        m_lastError = why;
        return false;
    }

    // The moves go onto what the desktop wrote last, so icons it added or
    // moved meanwhile are kept. The desktop is started again in any case.
    xfce::IconFile fresh;
    const bool written = readFile(fresh) && mergePending(fresh, left);
    const QString writeError = m_lastError;

    qint64 pid = 0;
    bool shown = false;
    for (int attempt = 0; attempt < 2 && !shown; ++attempt) {
        if (pid > 0 && xfce::ProcessRuns(pid))
            xfce::QuitDesktop(bus, pid, kQuitTimeoutMs, why);
        shown = xfce::StartDesktop(desktop, &pid, why) && xfce::WaitDesktopShown(bus, pid, kStartTimeoutMs, why);
    }
    m_startCommand = desktop.program + u' ' + desktop.arguments.join(u' ');
    if (!shown) {
        m_lastError = PickLangText(QStringLiteral("der Desktop ist nach dem Neustart nicht wieder erschienen (%1); "
                                                  "starten Sie ihn mit: %2"),
                                   QStringLiteral("the desktop did not come back after the restart (%1); start it with: %2"))
                          .arg(why, m_startCommand);
        return false;
    }
    m_restartedPid = pid;
    if (!written) {
        m_lastError = writeError;
        return false;
    }

    // Confirm: once the desktop has had time to save its own view, the file
    // must still hold every moved icon in its new cell.
    Pause(kSettleMs);
    const qint64 confirming = SinceStart();
    for (;;) {
        WaitUntilQuiet(m_path, kFlushTimeoutMs);
        xfce::IconFile back;
        if (readFile(back) && allPendingIn(back)) {
            m_file = back;
            if (left.isEmpty())
                return true;
            m_lastError = left.join(QStringLiteral("; "));
            return false;
        }
        if (SinceStart() - confirming >= kConfirmTimeoutMs)
            break;
        Pause(kPollMs);
    }
    m_lastError = PickLangText(QStringLiteral("der Desktop hat die restaurierten Icon-Positionen nicht behalten"),
                               QStringLiteral("the desktop did not keep the restored icon positions"));
    return false;
}

QString XfceDesktopHost::layoutName(const QString &storedName) const
{
    return XfceLayoutName(storedName, m_desktopFolder, m_homeFolder);
}

bool XfceDesktopHost::commit()
{
    xfce::SetReasonLanguage(Lang());
    return reload() && desktopShown();
}

} // namespace layvault
