// Shows one of Layvault's screens for screenshots: "export" or "import" (the
// file dialogs of the commands), in the language of the locale.
#include "tools/iconlayout/common.h"
#include "tools/iconlayout/exportimport.h"
#include "tools/iconlayout/options.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    layvault::InitOptions();
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (what == QLatin1String("export"))
        layvault::ExportAction();
    else if (what == QLatin1String("import"))
        layvault::ImportAction();
    else
        return 2;
    return 0;
}
