#pragma once
// Starts the built program of a program folder as the start benchmarks time
// it: in the tests' mode (a box is noted and closed), quitting through its
// quit button as soon as its main window shows (or quitAfterMs after its
// start), its standard error to read.

#include <QDir>
#include <QProcess>
#include <QString>

inline void StartBuiltProgram(QProcess &program, const QString &folder, int quitAfterMs = 0)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VLT_TEST_MODE"), QStringLiteral("1"));
    env.insert(QStringLiteral("VLT_QUIT_AFTER_MS"), QString::number(quitAfterMs));
    program.setProcessEnvironment(env);
    program.setReadChannel(QProcess::StandardError);
    program.start(QDir(folder).filePath(QStringLiteral("vorlanta")), {});
}
