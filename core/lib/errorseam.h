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

// The message an error is shown with. A message that is the description of a
// recent database error (db::DbError) becomes a text of the language file
// for its kind, with the description under it as the technical detail; any
// other message stays as it is. ReportError and the error dialog apply it, so
// every database error the user sees reads in the active language.
QString UserErrorMessage(const QString &message);
// The message of a database error: the language's text for its kind, then
// the description as the technical detail on a line of its own.
QString DatabaseErrorMessage(int code, const QString &description);
// The language text of a database error code (SQLite's extended result
// code or the database layer's own number).
int DatabaseErrorText(int code);

// A file the program saved for the user that no application opened: the
// handler tells where it is and offers to open its folder. The dialogs
// install it; without one the notice goes to standard error.
using SavedFileHandler = std::function<void(const QString &title, const QString &path)>;
void OfferSavedFile(const QString &title, const QString &path);
SavedFileHandler SetSavedFileHandler(SavedFileHandler handler);

} // namespace vlt
