/*
 * The constructor swaps in a handler that files each message under errors or infos by its flag,
 * and the destructor puts back the handler it replaced.
 */
#pragma once
// Records what reaches the error seam while it lives.

#include "core/lib/errorseam.h"

#include <QStringList>

struct ReportLog
{
    QStringList errors;
    QStringList infos;
    vlt::ReportHandler previous;

    ReportLog()
    {
        previous = vlt::SetReportHandler([this](bool isError, const QString &, const QString &message) {
            (isError ? errors : infos).append(message);
        });
    }
    ~ReportLog() { vlt::SetReportHandler(previous); }
    ReportLog(const ReportLog &) = delete;
    ReportLog &operator=(const ReportLog &) = delete;
};
