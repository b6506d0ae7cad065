// vlt_regsvr: runs a control library's self-registration for a program folder.
//   vlt_regsvr [--unregister] [--folder <program folder>] <library file>
// Exit code 0 on success, 1 for a wrong command line, 2 when the library
// cannot be loaded or its registration fails (the reason on standard error).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "platform/component/controlloader.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Registers a control library in a program folder."));
    parser.addHelpOption();
    const QCommandLineOption unregister(QStringList{QStringLiteral("u"), QStringLiteral("unregister")},
                                        QStringLiteral("Remove the library's entries instead."));
    const QCommandLineOption folder(QStringList{QStringLiteral("f"), QStringLiteral("folder")},
                                    QStringLiteral("The program folder (default: the folder above the library's)."),
                                    QStringLiteral("folder"));
    parser.addOption(unregister);
    parser.addOption(folder);
    parser.addPositionalArgument(QStringLiteral("library"), QStringLiteral("The control library file."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 1;
    }
    const QString library = parser.positionalArguments().first();
    // Libraries sit in <program folder>/Controls.
    QDir parent = QFileInfo(library).absoluteDir();
    parent.cdUp();
    const QString programFolder = parser.isSet(folder) ? parser.value(folder) : parent.absolutePath();
    QString error;
    if (!vlt::RegisterLibrary(programFolder, library, parser.isSet(unregister), &error)) {
        std::fprintf(stderr, "vlt_regsvr: %s\n", qPrintable(error));
        return 2;
    }
    return 0;
}
