// The program's entry.
#include "core/app/program.h"

#include "vlt_version.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    int code = 0;
    {
        vlt::ProgramApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Vorlanta"));
        QApplication::setApplicationVersion(QStringLiteral(VLT_VERSION_TEXT));
        code = vlt::Main();
    }
    // The shutdown has closed the database and every window: the program
    // ends at once, without waiting for work in the background it no longer
    // needs (the lookup of the desktop's mail client may take seconds).
    std::fflush(nullptr);
    std::_Exit(code);
}
