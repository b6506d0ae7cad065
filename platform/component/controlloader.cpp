#include "platform/component/controlloader.h"

#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>
#include <QWidget>

#include "platform/component/control.h"
#include "platform/component/errortext.h"
#include "platform/component/registry.h"

namespace vlt {

using component::SetError;

IControlLibrary *LoadControlLibrary(const QString &file, QString *error)
{
    const QFileInfo info(file);
    if (!info.isFile()) {
        SetError(error, QStringLiteral("The control library \"%1\" is missing.").arg(file));
        return nullptr;
    }
    // Loaders are kept, never unloaded: controls of a library may live until
    // the end, after the program's statics are gone.
    static auto &loaders = *new QHash<QString, QPluginLoader *>;
    const QString key = info.canonicalFilePath();
    QPluginLoader *loader = loaders.value(key);
    if (!loader) {
        loader = new QPluginLoader(key);
        if (!loader->load()) {
            SetError(error, QStringLiteral("The control library \"%1\" cannot be loaded: %2").arg(file, loader->errorString()));
            delete loader;
            return nullptr;
        }
        loaders.insert(key, loader);
    }
    IControlLibrary *library = qobject_cast<IControlLibrary *>(loader->instance());
    if (!library) {
        SetError(error, QStringLiteral("The library \"%1\" is no control library.").arg(file));
        return nullptr;
    }
    // The library has its own copy of the lowest layer: it reads the
    // program's texts and reports to the program's handler through these.
    library->SetHost(OwnSeams());
    return library;
}

QWidget *CreateControlByProgID(const QString &progId, QWidget *parent, const QString &programFolder,
                               QString *error)
{
    const QString file = RegisteredLibrary(programFolder, progId, error);
    if (file.isEmpty())
        return nullptr;
    IControlLibrary *library = LoadControlLibrary(file, error);
    if (!library)
        return nullptr;
    // The library's own spelling of the ProgID, which the registry matched without case.
    QString own;
    for (const QString &id : library->ProgIDs()) {
        if (id.compare(progId, Qt::CaseInsensitive) == 0)
            own = id;
    }
    QWidget *widget = own.isEmpty() ? nullptr : library->CreateControl(own, parent);
    if (!widget) {
        SetError(error, QStringLiteral("The control library \"%1\" does not make the control \"%2\".").arg(file, progId));
        return nullptr;
    }
    if (!AsControl(widget)) {
        delete widget;
        SetError(error, QStringLiteral("The control library \"%1\" made no control for \"%2\".").arg(file, progId));
        return nullptr;
    }
    return widget;
}

IControl *AsControl(QWidget *widget)
{
    return qobject_cast<IControl *>(widget);
}

bool RegisterLibrary(const QString &programFolder, const QString &file, bool unregister, QString *error)
{
    IControlLibrary *library = LoadControlLibrary(file, error);
    if (!library)
        return false;
    return unregister ? library->UnregisterServer(programFolder, file, error)
                      : library->RegisterServer(programFolder, file, error);
}

} // namespace vlt
