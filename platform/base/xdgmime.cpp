/*
 * Asks the xdg-mime tool for the default application of a MIME type. A missing tool gives nullopt,
 * while a slow, failed or crashed query gives an empty string.
 */
#include "platform/base/xdgmime.h"

#include "platform/base/processgroup.h"

#include <QProcess>
#include <QStandardPaths>

namespace vlt {

std::optional<QString> XdgDefaultApplication(const QString &mimeType, int timeoutMs)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return std::nullopt;
    QProcess process;
    // A script: what it runs goes with it when it takes too long.
    InOwnProcessGroup(process);
    process.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // On timeout the whole group is ended, so programs the script started don't outlive it.
    if (!process.waitForFinished(timeoutMs)) {
        EndProcessGroup(process);
        return QString();
    }
    // A crash or a non-zero exit counts as no answer.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace vlt
