#pragma once
// The frame every printout runs: the template of the active language, a new
// document from it, its bookmarks filled by the naming rule, and the finish,
// in which the desktop's word processor shows or prints the document.
//
//   TemplateJob job;
//   RecordsetPtr settings = OpenRecordSource(job, "SELECT * FROM tbl_Settings WHERE SettingsID=1");
//   job.Hourglass.emplace();
//   if (OpenTemplateDocument(job, "Reservation_")) {
//       FillTemplateBookmarks(job, valueFor);   // and the printout's other steps
//       FinishTemplateDocument(job, show);
//   }
//   CloseTemplateJob(job);
//
// Every document is saved in the user's folder of saved files, named by its
// kind, date and customer. Failures reach the user through the error dialog
// with texts 33 and 34 (no document from the template) or 35 with the
// failure's description (saving or printing); when another workstation's
// lock stopped one of its reads, nothing is made and the user is told once
// what could not be read (OpeningReads); when no application opens the
// document, the user is told where it was saved and offered its folder
// (title 31 without a word processor, 35 when it could not show it). A
// failing filling step is skipped without a message. The frame writes
// nothing to the database.

#include "core/lib/database.h"
#include "core/lib/openingreads.h"
#include "output/documents/document.h"
#include "platform/base/variant.h"
#include "platform/forms/busycursor.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vlt::docs {

// The text naming what a list printout could not read (LockStopMessage).
constexpr int kListPrintoutNotRead = 1731;

// The state of one printout call; nothing of it outlives the call.
struct TemplateJob
{
    // readWhat names what could not be read when another workstation's lock
    // stopped one of the printout's reads: its reads, from here to the
    // finish, are one opening.
    explicit TemplateJob(int readWhat = kListPrintoutNotRead) : Reads(std::make_unique<OpeningReads>(readWhat)) {}

    std::unique_ptr<OpeningReads> Reads;
    // The new document, filled until the finish hands it on.
    std::unique_ptr<Document> FillDocument;
    // The name of the saved file: the printout's kind, its date (the working
    // date unless the printout sets its own) and its customer (when it has one).
    QString DocumentName;
    double NameDate = 0.0;
    QString NameCustomer;
    // The printout's record sources, released at the close-down.
    std::vector<RecordsetPtr> Sources;
    // The hourglass, from the printout's start to the close-down.
    std::optional<forms::BusyCursor> Hourglass;
};

// A printout's value for a field bookmark by its field and kind; nothing when
// the value can't be read, which leaves the bookmark as the template has it.
using ValueSource = std::function<std::optional<Variant>(const QString &field, const QString &kind)>;

// "<program folder>/Templates/<stem><language>.dotx" for the active language,
// such as ".../Templates/Reservation_Deutsch.dotx"; "" when the language name
// is not fit for a path.
QString TemplatePath(const QString &stem);

// Opens a record source of the printout and keeps it in the job. A query that
// fails gives a recordset that is not open, and no connection gives nullptr;
// the printout reads either as having no values.
RecordsetPtr OpenRecordSource(TemplateJob &job, const QString &sql);
// The field of the current row; nothing when the recordset isn't open, has no
// current row or no such field.
std::optional<Variant> FieldValue(const RecordsetPtr &records, const QString &field);

// Makes the new document from TemplatePath(stem) (else texts 33 and 34) and
// names it by the stem's kind and the working date. False after such a
// dialog, or when a lock stopped a read of the job (the user told); the
// printout then goes to the close-down.
bool OpenTemplateDocument(TemplateJob &job, const QString &stem);

// Fills every field bookmark, from the last in the list to the first, with
// BookmarkText of its value. Fixed bookmarks are left alone.
void FillTemplateBookmarks(TemplateJob &job, const ValueSource &valueFor);

// Sets the text of the bookmark with that name; a missing bookmark is skipped.
void SetBookmarkText(TemplateJob &job, const QString &name, const QString &text);

// The document has a bookmark "List", which switches the list tables on.
bool HasListTable(const TemplateJob &job);

// Table number n of the document's main text; nothing when it has none such.
std::optional<DocumentTable> ListTable(TemplateJob &job, int n);
// Table number n nested in the table's cells; nothing when it has none such.
std::optional<DocumentTable> NestedTable(const std::optional<DocumentTable> &table, int n);
// A row like the last appended to the table; skipped without a table.
void AppendRow(const std::optional<DocumentTable> &table);
// The text of the cell; a missing table, row or cell is skipped.
void SetCellText(const std::optional<DocumentTable> &table, int row, int column, const QString &text);

// The value source of the list printouts: the kind "settings" gives the
// settings row's column named by the field; no other kind has a value.
ValueSource ListValueSource(const RecordsetPtr &settings);

// Saves the document in the user's folder of saved files and shows it in the
// desktop's word processor (show true), or prints it with the word
// processor's print command and deletes the file again (show false). Without
// a word processor, or when it can't show the document, the file stays and
// the user is offered its folder (OfferSavedFile). The word processor updates
// the document's fields as it opens it. Nothing is saved or shown when a
// lock stopped a read of the job (the user told).
void FinishTemplateDocument(TemplateJob &job, bool show);

// Releases the document and the record sources and takes the hourglass away.
void CloseTemplateJob(TemplateJob &job);

} // namespace vlt::docs
