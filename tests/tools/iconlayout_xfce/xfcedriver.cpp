// Drives the desktop chosen by LAYVAULT_DESKTOP from the command line, as the
// layout store does, so the real desktop can be tested on its own:
//   xfcedriver save <file>     writes every readable icon's key and position
//   xfcedriver restore <file>  moves the icons back and commits
//   xfcedriver export <file>   writes the stored layouts as an exchange file
//   xfcedriver differs         exit code 0 when the desktop is the main layout, 1 when not
// Exit code 0 on success, 2 with one line on standard error otherwise.
#include <QGuiApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "tools/iconlayout/desktophost.h"
#include "tools/iconlayout/exchange.h"
#include "tools/iconlayout/layoutstore.h"
#include "tools/iconlayout/options.h"

using namespace layvault;

namespace {

int Fail(DesktopHost &host, const QString &what)
{
    const QString why = host.failure();
    QTextStream(stderr) << "xfcedriver: " << what << (why.isEmpty() ? QString() : QStringLiteral(": ") + why)
                        << Qt::endl;
    host.close();
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && args.at(1) == QLatin1String("differs"))
        return DesktopDiffersFromMainLayout() ? 1 : 0;
    if (args.size() == 3 && args.at(1) == QLatin1String("export")) {
        InitOptions();
        const int result = ExportLayoutsToFile(args.at(2));
        if (result != 0)
            QTextStream(stderr) << "xfcedriver: export error " << result << Qt::endl;
        return result == 0 ? 0 : 2;
    }
    if (args.size() != 3 || (args.at(1) != QLatin1String("save") && args.at(1) != QLatin1String("restore"))) {
        QTextStream(stderr) << "usage: xfcedriver save|restore|export <file> | differs" << Qt::endl;
        return 3;
    }
    const std::unique_ptr<DesktopHost> host = CreateDesktopHost();
    if (!host->attach())
        return Fail(*host, QStringLiteral("desktop not found, error code ") + host->errorCode());
    if (!host->open())
        return Fail(*host, QStringLiteral("cannot read the desktop"));

    QFile file(args.at(2));
    if (args.at(1) == QLatin1String("save")) {
        QJsonObject layout;
        for (int i = 0; i < host->count(); ++i) {
            DesktopItem item;
            if (host->readItem(i, item))
                layout.insert(item.name, qint64(item.position));
        }
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(layout).toJson()) < 0)
            return Fail(*host, QStringLiteral("cannot write ") + file.fileName());
        host->close();
        return 0;
    }

    if (!file.open(QIODevice::ReadOnly))
        return Fail(*host, QStringLiteral("cannot read ") + file.fileName());
    const QJsonObject layout = QJsonDocument::fromJson(file.readAll()).object();
    for (int i = 0; i < host->count(); ++i) {
        DesktopItem item;
        if (host->readItem(i, item) && layout.contains(item.name))
            host->setItemPosition(i, quint32(layout.value(item.name).toInteger()));
    }
    if (!host->commit())
        return Fail(*host, QStringLiteral("the restore failed"));
    host->close();
    return 0;
}
