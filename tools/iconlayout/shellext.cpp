/*
 * Registers, removes and checks a context-menu shell extension by writing entries into a
 * system-wide store file of the RegStore form, and records the executable's location in the tool's
 * own store. Registration writes the entries in order, syncing each one on its own, and rolls back
 * on the first failure. Unregistration deletes the entries and any parent keys left empty. The
 * check requires every entry to be present and the library file to exist.
 */
#include "tools/iconlayout/shellext.h"

#include "tools/iconlayout/options.h"
#include "tools/iconlayout/regstore.h"

#include <QFileInfo>

namespace layvault {

namespace {

// Reset at the start of each registration and set only when the library file is not found.
bool g_dllMissing = false;

// The entries, in the order they are written.
RegKey ApprovedKey()
{
    return {QStringLiteral("Shell Extensions"), QStringLiteral("Approved")};
}

RegKey ClassKey()
{
    return {QStringLiteral("CLSID"), ShellExtClassId()};
}

RegKey ServerKey()
{
    return ClassKey() << QStringLiteral("InProcServer32");
}

RegKey HandlerKey()
{
    return {QStringLiteral("Directory"), QStringLiteral("Background"), QStringLiteral("shellex"),
            QStringLiteral("ContextMenuHandlers"), QStringLiteral("Layvault")};
}

// The threading model that registration writes and the check requires.
const QString Apartment = QStringLiteral("Apartment");

// Every entry is written on its own, as a refused write must stop the rest.
bool Write(const RegKey &key, const QString &name, const QString &text)
{
    // Opens the store again for each write, so each one starts from what the earlier syncs put on
    // disk.
    RegStore store(SystemStorePath());
    store.setString(key, name, text);
    return store.sync();
}

} // namespace

QString ShellExtFileName()
{
    return QStringLiteral("LayvaultShellEx.so");
}

QString ShellExtClassId()
{
    return QStringLiteral("{68D3542A-2CC9-46A2-8536-9B34FDAEB8A7}");
}

QString SystemStorePath()
{
    // The environment variable, when set and not empty, replaces the default path.
    const QString path = qEnvironmentVariable("LAYVAULT_SYSTEM_STORE");
    return path.isEmpty() ? QStringLiteral("/etc/KWendrin/LayvaultShellEx.ini") : path;
}

bool &ShellExtDllMissing()
{
    return g_dllMissing;
}

bool RegisterShellExtension()
{
    g_dllMissing = false;
    const auto registered = [&]() {
        if (!Write(ApprovedKey(), ShellExtClassId(), QStringLiteral("Layvault")))
            return false;
        if (!Write(ClassKey(), QString(), QStringLiteral("Layvault")))
            return false;
        QString folder = ExecutablePath();
        // Cuts the path back to its last "/", so "/opt/tool/prog" gives "/opt/tool/" and the
        // library is looked for beside the executable. A path with no "/" becomes empty.
        while (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        const QString file = folder + ShellExtFileName();
        // The approval and class entries are already written by this point, so the roll-back
        // removes them.
        if (!QFileInfo::exists(file)) {
            g_dllMissing = true;
            return false;
        }
        if (!Write(ServerKey(), QString(), file) || !Write(ServerKey(), QStringLiteral("ThreadingModel"), Apartment))
            return false;
        if (!Write(HandlerKey(), QString(), ShellExtClassId()))
            return false;
        // The last step writes into the tool's own store.
        RegStore tool;
        tool.setString({}, QStringLiteral("ExeLocation"), ExecutablePath());
        return tool.sync();
    }();
    if (!registered)
        UnregisterShellExtension();  // rolls back; its own result does not count
    return registered;
}

bool UnregisterShellExtension()
{
    RegStore store(SystemStorePath());
    // ok turns false for any entry that was already missing, but deleting goes on for the rest.
    bool ok = store.keyExists(ApprovedKey()) && store.deleteValue(ApprovedKey(), ShellExtClassId());
    for (const RegKey &key : {ServerKey(), ClassKey(), HandlerKey()}) {
        if (!store.keyExists(key))
            ok = false;
        else
            store.deleteKey(key);
    }
    // Keys above them that only held them go too, so a roll-back leaves
    // nothing behind.
    for (RegKey key : {ApprovedKey(), ServerKey(), ClassKey(), HandlerKey()}) {
        // Walks up from each entry, deleting keys left without values or subkeys, and stops at the
        // first key that still holds something. For example, after the handler key goes,
        // "ContextMenuHandlers", "shellex", "Background" and "Directory" go too if they are empty.
        while (!key.isEmpty()) {
            if (store.keyExists(key) && (!store.valueNames(key).isEmpty() || !store.subkeys(key).isEmpty()))
                break;
            if (store.keyExists(key))
                store.deleteKey(key);
            key.removeLast();
        }
    }
    // A single sync covers all the deletions; if it fails, the result is false even when every
    // entry was found.
    return store.sync() && ok;
}

int IsShellExtensionRegistered()
{
    RegStore store(SystemStorePath());
    RegValue server, model, handler;
    // The result is 1 only when the class key, a server path naming an existing file, the
    // "Apartment" model, the approval value and a handler naming the class id are all present;
    // otherwise it is 0.
    if (!store.keyExists(ClassKey()) || !store.readValue(ServerKey(), QString(), server)
        || !QFileInfo::exists(server.text()) || !store.readValue(ServerKey(), QStringLiteral("ThreadingModel"), model)
        || model.text() != Apartment)
        return 0;
    if (!store.hasValue(ApprovedKey(), ShellExtClassId()))
        return 0;
    if (!store.readValue(HandlerKey(), QString(), handler) || handler.text() != ShellExtClassId())
        return 0;
    return 1;
}

} // namespace layvault
