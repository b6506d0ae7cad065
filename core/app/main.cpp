// The program's entry.
#include "core/app/program.h"

#include "vlt_version.h"

int main(int argc, char *argv[])
{
    vlt::ProgramApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlanta"));
    QApplication::setApplicationVersion(QStringLiteral(VLT_VERSION_TEXT));
    return vlt::Main();
}
