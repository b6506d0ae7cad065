#include "tools/iconlayout/layoutstore.h"

#include "tools/iconlayout/common.h"
#include "tools/iconlayout/options.h"
#include "tools/iconlayout/regstore.h"

#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QScreen>
#include <QtEndian>

namespace layvault {

namespace {

DesktopMaker g_maker;

// Closes the desktop whichever way an operation leaves.
struct Opened {
    DesktopHost &host;
    ~Opened() { host.close(); }
};

RegKey LayoutKey(const QString &backupKey)
{
    RegKey key{ResolutionKeyName()};
    if (!backupKey.isEmpty())
        key << backupKey;
    return key;
}

void ReportStoreNotWritten()
{
    ReportError(ReplacePlaceholder(PickLangText(QStringLiteral("Das Icon-Layout konnte nicht gesichert werden:\r\n%s ist nicht beschreibbar."),
                                                QStringLiteral("The icon layout could not be saved:\r\n%s can't be written.")),
                                   RegStore::FilePath()));
}

void ShowNotFound(const DesktopHost &host)
{
    // A running desktop that has no icon positions for this screen size yet
    // is no missing desktop: the user only has to move an icon once.
    const QString text = host.notLaidOut()
        ? PickLangText(QStringLiteral("Der Desktop hat die Icons für diese Bildschirmgröße noch nicht angeordnet.\r\n"
                                      "Bitte einmal ein Icon verschieben und es dann erneut versuchen."),
                       QStringLiteral("The desktop has not laid out its icons for this screen size yet.\r\n"
                                      "Please move an icon once, then try again."))
        : ReplacePlaceholder(PickLangText(QStringLiteral("Desktop nicht gefunden!\r\nFehlercode: %s"),
                                          QStringLiteral("Desktop not found!\r\nError code: %s")),
                             host.errorCode());
    LangMessageBox(State().OwnerWindow, text, ErrorCaption(), BoxOK | BoxIconStop);
}

// The stored position of an icon; false when it has no value of 4 bytes.
bool StoredPosition(const RegStore &store, const RegKey &key, const QString &name, quint32 &position)
{
    RegValue value;
    return store.readValue(key, name, value) && PositionFromBytes(value.data, position);
}

// The layout's positions under the names the desktop gives its icons now.
QHash<QString, quint32> ReadLayout(const RegStore &store, const RegKey &key, const DesktopHost &host)
{
    QHash<QString, quint32> layout;
    for (const QString &name : store.valueNames(key)) {
        quint32 position = 0;
        if (StoredPosition(store, key, name, position))
            layout.insert(host.layoutName(name), position);
    }
    return layout;
}

// True when the layout differs from the desktop; exactCount adds the count
// rule. Icons the layout can't keep (readItem fails) are compared with
// nothing: a layout saved without them does not differ.
bool Differs(const QString &backupKey, bool exactCount)
{
    std::unique_ptr<DesktopHost> host = MakeDesktop();
    if (!host->attach() || !host->open())
        return true;
    Opened opened{*host};
    RegStore store;
    const RegKey key = LayoutKey(backupKey);
    if (!store.keyExists(key))
        return true;
    const QHash<QString, quint32> layout = ReadLayout(store, key, *host);
    for (int i = 0; i < host->count(); ++i) {
        DesktopItem item;
        if (!host->readItem(i, item))
            continue;
        const auto it = layout.constFind(item.name);
        if (it == layout.constEnd()) {
            if (exactCount)
                return true;
            continue;
        }
        if (it.value() != item.position)
            return true;
    }
    // Every icon read has its value; values beyond them may only be those
    // of icons that can't be read (a save leaves those out).
    return exactCount && store.valueNames(key).size() > host->count();
}

} // namespace

DesktopMaker SetDesktopMaker(DesktopMaker maker)
{
    DesktopMaker previous = std::move(g_maker);
    g_maker = std::move(maker);
    return previous;
}

std::unique_ptr<DesktopHost> MakeDesktop()
{
    return g_maker ? g_maker() : CreateDesktopHost();
}

QString ResolutionKeyName()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QByteArray PositionBytes(quint32 position)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(position, bytes.data());
    return bytes;
}

bool PositionFromBytes(const QByteArray &bytes, quint32 &position)
{
    if (bytes.size() != 4)
        return false;
    position = qFromLittleEndian<quint32>(bytes.constData());
    return true;
}

void SaveLayout(bool asUndo, QString *undoKey)
{
    ProcessState &state = State();
    state.ExitCode = ExitNoLayout;
    std::unique_ptr<DesktopHost> host = MakeDesktop();
    if (!host->attach()) {
        ShowNotFound(*host);
        return;
    }
    if (!host->open())
        return;
    Opened opened{*host};

    // The whole desktop first: the stored layout is replaced only when the new
    // one is known. An icon that can't be read is left out.
    QList<QPair<QString, quint32>> icons;
    for (int i = 0; i < host->count(); ++i) {
        DesktopItem item;
        if (host->readItem(i, item))
            icons.append({item.name, item.position});
    }

    const QString resolution = ResolutionKeyName();
    if (resolution.isEmpty())
        return;
    RegKey target{resolution};
    RegStore store;
    // Two restores within one second each keep an undo copy of their own.
    if (asUndo)
        target << FreeStampedName(QStringLiteral("R"), [&store, &resolution](const QString &name) {
            return store.keyExists({resolution, name});
        });
    if (!asUndo)
        store.deleteAllValues(target);  // backups (subkeys) stay
    store.createKey(target);
    for (const auto &icon : icons)
        store.setBinary(target, icon.first, PositionBytes(icon.second));
    if (!store.sync()) {
        ReportStoreNotWritten();
        return;
    }
    if (undoKey && asUndo)
        *undoKey = target.last();
    state.ExitCode = ExitOK;

    if (!asUndo && Options().SaveNotification == 1) {
        LangMessageBox(state.OwnerWindow,
                       ReplacePlaceholder(PickLangText(QStringLiteral("Das Icon-Layout für die Auflösung %s wurde gesichert."),
                                                       QStringLiteral("The icon layout for %s was saved.")),
                                          resolution),
                       CommandCaption(3000), BoxOK | BoxIconInformation);
    }
}

void RestoreLayout(const QString &backupKey)
{
    ProcessState &state = State();
    state.ExitCode = ExitOK;
    std::unique_ptr<DesktopHost> host = MakeDesktop();
    if (!host->attach()) {
        state.ExitCode = ExitNoLayout;
        ShowNotFound(*host);
        return;
    }
    if (!host->open())
        return;
    Opened opened{*host};

    // The layout is looked up before the desktop's settings are touched, so a
    // restore that can't run leaves them as they were.
    // A main layout without values is none: the undo copy of a restore
    // creates the layout key before the restore looks for it.
    RegStore store;
    const RegKey key = LayoutKey(backupKey);
    if (!store.keyExists(key) || (backupKey.isEmpty() && store.valueNames(key).isEmpty())) {
        state.ExitCode = ExitNoLayout;
        return;
    }
    const QHash<QString, quint32> layout = ReadLayout(store, key, *host);

    const bool grid = host->alignToGrid();
    const bool autoArrange = host->autoArrange();
    if (grid)
        host->toggleAlignToGrid();
    if (autoArrange)
        host->toggleAutoArrange();

    for (int i = 0; i < host->count(); ++i) {
        DesktopItem item;
        if (!host->readItem(i, item))
            continue;
        const auto it = layout.constFind(item.name);
        if (it != layout.constEnd())
            host->setItemPosition(i, it.value());
    }
    // A desktop that did not keep the layout (its read-back differs) is a
    // failed restore, never a success.
    if (!host->commit()) {
        state.ExitCode = ExitNoLayout;
        ReportError(ReplacePlaceholder(PickLangText(QStringLiteral("Der Desktop hat das Icon-Layout nicht übernommen.\r\n%s"),
                                                    QStringLiteral("The desktop did not take the icon layout.\r\n%s")),
                                       host->failure()));
    }

    if (grid) {
        bool turnOn = true;
        if (Options().QueryGrid != 0) {
            turnOn = LangMessageBox(state.OwnerWindow,
                                    PickLangText(QStringLiteral("Um das Layout zu restaurieren, musste\r"
                                                                "die automatische Ausrichtung der Icons\r"
                                                                "am Raster ausgeschaltet werden.\r\r"
                                                                "Soll sie wieder eingeschaltet werden?"),
                                                 QStringLiteral("'Align to Grid' had to be turned off\r"
                                                                "in order to restore the icon layout.\r\r"
                                                                "Do you want it to be turned on again?")),
                                    QStringLiteral("Layvault - ")
                                        + PickLangText(QStringLiteral("Layout restauriert"), QStringLiteral("Layout restored")),
                                    BoxYesNo | BoxIconQuestion)
                == IdYes;
        }
        if (turnOn)
            host->toggleAlignToGrid();
    }
}

bool LayoutDiffersFromKey(const QString &backupKey)
{
    return Differs(backupKey, false);
}

bool DesktopDiffersFromMainLayout()
{
    return Differs(QString(), true);
}

} // namespace layvault
