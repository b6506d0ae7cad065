#include "platform/forms/events.h"

#include "platform/base/seams.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <exception>

namespace vlt::forms {

namespace {

// Text 30 is the program's title for errors; before a language is loaded the
// program's name stands in.
QString ErrorTitle()
{
    QString title = GetText(30);
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    return title;
}

} // namespace

bool Guard(const char *where, const std::function<void()> &handler)
{
    QString message;
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    // Reported outside the catch block, so a report that throws in turn cannot
    // meet a half-unwound handler.
    try {
        ReportError(ErrorTitle(), message + QStringLiteral(" (%1)").arg(QString::fromUtf8(where)));
    } catch (...) {
    }
    return false;
}

void Defer(QObject *context, std::function<void()> fn)
{
    if (!context)
        return;
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        context,
        [guard, fn = std::move(fn)]() {
            if (guard)
                Guard("deferred call", fn);
        },
        Qt::QueuedConnection);
}

void LetPendingRun()
{
    QCoreApplication::processEvents();
}

} // namespace vlt::forms
