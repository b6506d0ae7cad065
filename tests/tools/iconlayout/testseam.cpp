// The seam of the tests' build of Layvault: a run is followed in the trace
// file $LAYVAULT_TRACE names, and every box and dialog it would show is
// written there and answered from $LAYVAULT_ANSWERS (numbers, comma-separated;
// after them Yes, and OK for a dialog, where 1 is OK and any other Cancel).
// The shipped program has none of this.
#include "tools/iconlayout/common.h"

#include <QDialog>
#include <QStringList>

#include <memory>

namespace layvault {

void InstallTestSeam()
{
    const QString trace = qEnvironmentVariable("LAYVAULT_TRACE");
    if (trace.isEmpty())
        return;
    SetTraceFile(trace);
    auto answers = std::make_shared<QStringList>(
        qEnvironmentVariable("LAYVAULT_ANSWERS").split(QLatin1Char(','), Qt::SkipEmptyParts));
    SetBoxAnswerer([answers](const BoxRecord &box) {
        Trace(QStringLiteral("box ") + box.caption);
        return answers->isEmpty() ? int(IdYes) : answers->takeFirst().toInt();
    });
    SetDialogAnswerer([answers](QWidget *widget) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        Trace(QStringLiteral("dialog ") + dialog->windowTitle());
        if ((answers->isEmpty() ? 1 : answers->takeFirst().toInt()) == 1)
            dialog->accept();
        else
            dialog->reject();
        return dialog->result();
    });
}

} // namespace layvault
