#pragma once
// The frame of a program that takes pictures of moments in the running
// program, from the screen: the program started on a program folder as the
// user starts it, a tour run once its main window shows, then out without the
// shutdown's steps (the folder is a throw-away copy). Run under Xvfb with a
// window manager by the screenshot scripts; not a test.

#include "core/app/program.h"
#include "core/lib/startup.h"
#include "core/ui/mainwindow.h"
#include "platform/base/progpath.h"
#include "platform/forms/form.h"
#include "tests/core/ui/screengrab.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace demo {

struct ProgramShots
{
    QString folder;   // where the pictures go
    QString suffix;   // after each picture's name: the language, say
    int status = 0;   // 1 once a picture could not be written

    // The whole screen, as the user sees it: <folder>/<name>-<suffix>.png.
    void Shot(const QString &name)
    {
        Wait(900);
        const QString file = QDir(folder).filePath(name + QLatin1Char('-') + suffix + QStringLiteral(".png"));
        if (!Told(SaveScreen(QGuiApplication::primaryScreen()->geometry(), file), file))
            status = 1;
    }
};

// Runs "<program> <program folder> <picture folder> <suffix> <more...>":
// starts the program on the folder and runs the tour with the further
// arguments once the main window shows.
inline int RunProgramShots(int argc, char *argv[], ProgramShots &shots, const char *usage, int more,
                           const std::function<void(vlt::frm_Main &, const QStringList &)> &tour)
{
    QApplication app(argc, argv);
    if (argc != 4 + more) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return 2;
    }
    vlt::SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    shots.folder = QString::fromLocal8Bit(argv[2]);
    shots.suffix = QString::fromLocal8Bit(argv[3]);
    QStringList rest;
    for (int i = 4; i < argc; ++i)
        rest << QString::fromLocal8Bit(argv[i]);
    QDir().mkpath(shots.folder);

    vlt::WireProgram();
    const int start = vlt::StartProgram();
    if (start != vlt::StartupOK)
        return start;
    vlt::frm_Main &main = vlt::forms::Get<vlt::frm_Main>();
    QTimer::singleShot(800, &main, [&] {
        tour(main, rest);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(shots.status);
    });
    return QApplication::exec();
}

} // namespace demo
