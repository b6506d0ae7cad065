#pragma once
// Where the layers below the dialogs report errors and notices. The dialogs
// install a handler; tests install one that records. It never blocks by itself.

#include <QString>
#include <functional>

namespace vlt {

using ReportHandler = std::function<void(bool isError, const QString &title, const QString &message)>;

void ReportError(const QString &title, const QString &message);
void ReportInfo(const QString &title, const QString &message);
// Installs the handler and returns the previous one. Without a handler reports
// go to standard error.
ReportHandler SetReportHandler(ReportHandler handler);

} // namespace vlt
