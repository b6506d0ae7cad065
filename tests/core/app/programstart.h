#pragma once
// The built program started on a copy of the staged program folder with the
// program's own wiring (its hourglass shows during every wait), for the
// tests of a running program, and its end. A test's answers to the dialogs
// (DialogSeam) come before it: the start may ask.

#include "programfixture.h"

#include "core/app/program.h"
#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "core/lib/startup.h"
#include "core/ui/mainwindow.h"
#include "platform/base/progpath.h"
#include "platform/forms/form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace fixture {

// The program started in folder, no shutdown ending the test's process,
// in the language given (by the language override file; else the setting's):
// false with what failed in *failed.
inline bool StartProgramCopy(const QString &folder, QString *failed, const QString &language = QString())
{
    if (!CopyProgramFolder(QStringLiteral(VLT_DIST_DIR), folder, failed))
        return false;
    QFile::remove(QDir(folder).filePath(QStringLiteral("Data/data.mdb.lock")));
    if (!language.isEmpty()) {
        QFile override(QDir(folder).filePath(QStringLiteral("Data/Language.ini")));
        if (!override.open(QIODevice::WriteOnly) || override.write(language.toUtf8() + "\r\n") < 0) {
            *failed = QStringLiteral("the language override file");
            return false;
        }
    }
    vlt::SetProgramFolder(folder);
    vlt::WireProgram();
    vlt::SetProgramEndHandler([](int) {});
    if (vlt::StartProgram() == vlt::StartupOK)
        return true;
    *failed = QStringLiteral("the start");
    return false;
}

// The program's windows gone as at its end, and its file closed, so that
// what is left when the test's process ends is what leaked. (A window's
// unload may let go of others in turn: a few rounds of deletions.)
inline void EndProgram()
{
    vlt::G().AppClosing = true;
    vlt::forms::UnloadAll();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    CloseDatabase();
}

} // namespace fixture
