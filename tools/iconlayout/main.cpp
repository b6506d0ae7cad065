// Layvault: keeps the positions of the desktop icons per screen resolution.
#include "tools/iconlayout/entry.h"
#include "tools/iconlayout/options.h"

#include <QApplication>

#include <cstdio>

#ifdef LAYVAULT_TEST_SEAM
// Only the tests' build of the program has it (tests/tools/iconlayout).
namespace layvault {
void InstallTestSeam();
}
#endif

int main(int argc, char **argv)
{
    // The switches as given: QApplication takes Qt's own options out of argv.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QString message;
    if (!layvault::DisplayAvailable(message)) {
        layvault::InitOptions();
        layvault::DisplayAvailable(message);  // now in the user's language
        std::fprintf(stderr, "Layvault: %s\n", qPrintable(message));
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
#ifdef LAYVAULT_TEST_SEAM
    layvault::InstallTestSeam();
#endif
    return layvault::RunLayvault(arguments);
}
