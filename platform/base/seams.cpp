#include "platform/base/seams.h"

#include <QMutex>

#include <atomic>
#include <cstdio>

namespace vlt {

namespace {

// Plain pointers, set before any thread reads them and read on every call.
constinit std::atomic<TextSource> s_textSource{nullptr};
constinit std::atomic<ErrorWording> s_errorWording{nullptr};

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

} // namespace

void InstallTextSource(TextSource source)
{
    s_textSource.store(source);
}

QString InstalledText(int number)
{
    const TextSource source = s_textSource.load();
    return source && number >= 0 ? source(number) : QString();
}

QString GetText(int number, const QString &p1, const QString &p2, const QString &p3, const QString &p4)
{
    QString text = InstalledText(number);
    // One argument after the other, so a marker brought in by p1 is filled by its own turn.
    const QString *args[] = {&p1, &p2, &p3, &p4};
    for (int i = 0; i < 4; ++i) {
        if (!args[i]->isEmpty())
            text.replace(QStringLiteral("@%1").arg(i + 1), *args[i], Qt::CaseSensitive);
    }
    return text;
}

void ReportMessage(bool isError, const QString &title, const QString &message)
{
    ReportHandler handler;
    {
        QMutexLocker locker(&HandlerLock());
        handler = Handler();
    }
    const ErrorWording wording = s_errorWording.load();
    const QString shown = isError && wording ? wording(message) : message;
    // Called outside the lock: a handler may report again or swap itself.
    if (handler) {
        handler(isError, title, shown);
        return;
    }
    const QByteArray line = (QString(isError ? QStringLiteral("Error") : QStringLiteral("Info")) + QStringLiteral(": ")
                             + title + QStringLiteral(": ") + shown)
                                .toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

void ReportError(const QString &title, const QString &message)
{
    ReportMessage(true, title, message);
}

void ReportInfo(const QString &title, const QString &message)
{
    ReportMessage(false, title, message);
}

ReportHandler SetReportHandler(ReportHandler handler)
{
    QMutexLocker locker(&HandlerLock());
    ReportHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void InstallErrorWording(ErrorWording wording)
{
    s_errorWording.store(wording);
}

HostSeams OwnSeams()
{
    return HostSeams{&InstalledText, &ReportMessage};
}

void UseHostSeams(const HostSeams &host)
{
    // The host words its errors itself; this copy only passes them on.
    if (host.Text && host.Text != &InstalledText)
        InstallTextSource(host.Text);
    if (host.Report && host.Report != &ReportMessage) {
        InstallErrorWording(nullptr);
        SetReportHandler(host.Report);
    }
}

} // namespace vlt
