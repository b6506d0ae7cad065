#pragma once
// A recorder of the errors and notices that reach the error seam.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/lib/errorseam.h"

namespace fixture {

// Collects reports while it lives.
struct Reports
{
    struct Entry
    {
        bool isError;
        QString title;
        QString message;
    };
    QList<Entry> entries;

    // The messages of the errors alone, in order.
    QStringList Errors() const
    {
        QStringList messages;
        for (const Entry &e : entries)
            if (e.isError)
                messages << e.message;
        return messages;
    }

    Reports()
    {
        previous = vlt::SetReportHandler([this](bool isError, const QString &title, const QString &message) {
            entries.append({isError, title, message});
        });
    }
    ~Reports() { vlt::SetReportHandler(previous); }
    Reports(const Reports &) = delete;
    Reports &operator=(const Reports &) = delete;

private:
    vlt::ReportHandler previous;
};

} // namespace fixture
