#pragma once
// Fixtures of the seams of the lowest layer: a recorder of the errors and
// notices reported, and a text table of the test's own.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/base/seams.h"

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

// Installs a table of texts while it lives (one at a time); without the
// program's library there is no other.
struct Texts
{
    explicit Texts(QHash<int, QString> texts)
    {
        Table() = std::move(texts);
        vlt::InstallTextSource(&Lookup);
    }
    ~Texts()
    {
        vlt::InstallTextSource(nullptr);
        Table().clear();
    }
    Texts(const Texts &) = delete;
    Texts &operator=(const Texts &) = delete;

    static QHash<int, QString> &Table()
    {
        static QHash<int, QString> table;
        return table;
    }

private:
    static QString Lookup(int number) { return Table().value(number); }
};

} // namespace fixture
