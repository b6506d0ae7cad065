#pragma once
// What every layer reads its texts from and reports its errors through, while
// the program's library above fills them: it installs the text table of the
// active language and the wording of errors (a database's own words under a
// text of the language file). A control library loaded at run time has a copy
// of this layer of its own; the program hands it its seams when it loads it.

#include <QString>
#include <functional>

namespace vlt {

// The raw text n of the active language, "" when it has none.
using TextSource = QString (*)(int number);
// Installs the text table; nullptr removes it (every text is then "").
void InstallTextSource(TextSource source);
// Text n of the installed table as it stands, "" without a table.
QString InstalledText(int number);
// Text n with the markers @1..@4 replaced in that order; an empty argument
// leaves its marker; a missing or negative number gives the empty text.
QString GetText(int number, const QString &p1 = QString(), const QString &p2 = QString(),
                const QString &p3 = QString(), const QString &p4 = QString());

// Where errors and notices go. The dialogs install a handler; tests install
// one that records. It never blocks by itself.
using ReportHandler = std::function<void(bool isError, const QString &title, const QString &message)>;
void ReportError(const QString &title, const QString &message);
void ReportInfo(const QString &title, const QString &message);
// Either of the two.
void ReportMessage(bool isError, const QString &title, const QString &message);
// Installs the handler and returns the previous one. Without a handler
// reports go to standard error.
ReportHandler SetReportHandler(ReportHandler handler);
// The message an error is shown with, made from the message it was reported
// with; notices keep theirs. nullptr: errors keep theirs too.
using ErrorWording = QString (*)(const QString &message);
void InstallErrorWording(ErrorWording wording);

// The program's seams as a control library receives them: plain functions of
// the program's own copy of this layer, so what the program installs later
// reaches the library as well.
struct HostSeams
{
    TextSource Text = nullptr;
    void (*Report)(bool isError, const QString &title, const QString &message) = nullptr;
};
// This copy's seams, to hand to a library.
HostSeams OwnSeams();
// Makes this copy read the host's texts and report to the host. Seams of this
// copy itself are ignored, so a library that shares the program's copy stays
// as it is.
void UseHostSeams(const HostSeams &host);

} // namespace vlt
