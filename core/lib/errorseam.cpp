#include "core/lib/errorseam.h"

#include <QMutex>

#include <cstdio>

namespace vlt {

namespace {

QMutex &HandlerLock()
{
    static QMutex lock;
    return lock;
}

ReportHandler &Handler()
{
    static ReportHandler handler;
    return handler;
}

void Report(bool isError, const QString &title, const QString &message)
{
    ReportHandler handler;
    {
        QMutexLocker locker(&HandlerLock());
        handler = Handler();
    }
    // Called outside the lock: a handler may report again or swap itself.
    if (handler) {
        handler(isError, title, message);
        return;
    }
    const QByteArray line = (QString(isError ? QStringLiteral("Error") : QStringLiteral("Info"))
                             + QStringLiteral(": ") + title + QStringLiteral(": ") + message)
                                .toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace

void ReportError(const QString &title, const QString &message)
{
    Report(true, title, message);
}

void ReportInfo(const QString &title, const QString &message)
{
    Report(false, title, message);
}

ReportHandler SetReportHandler(ReportHandler handler)
{
    QMutexLocker locker(&HandlerLock());
    ReportHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

} // namespace vlt
