#pragma once
// The wording of the errors the program reports, and where files it saved
// for the user are offered. ReportError, ReportInfo and SetReportHandler are
// the seam of the layers below (platform/base/seams.h); the program's library
// installs UserErrorMessage there as the wording of every error.

#include "platform/base/seams.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>

namespace vlt {

// The message an error is shown with. A message that is the description of a
// recent database error (db::DbError) becomes a text of the language file
// for its kind, with the description under it as the technical detail; any
// other message stays as it is. ReportError (as installed) and the error
// dialog apply it, so every database error the user sees reads in the active
// language.
QString UserErrorMessage(const QString &message);
// The message of a database error: the language's text for its kind, then
// the description as the technical detail on a line of its own.
QString DatabaseErrorMessage(int code, const QString &description);
// The database's or the system's own words as the last line of a message,
// under the language's text for a technical detail when it has one.
QString DetailLine(const QString &description);
// The language text of a database error code (SQLite's extended result
// code or the database layer's own number).
int DatabaseErrorText(int code);

// The notice a page or a list shows for a read that failed, in the user's
// language: text what (what could not be read) with why (another
// workstation busy with the database, or the kind of the database's error),
// then the database's own words on a detail line of their own.
QString ReadFailureNotice(int what, const std::exception &e);
// The same for several reads that failed alike: the texts of what could not
// be read one after the other, then why and the detail line once.
QString ReadFailureNotice(const QList<int> &whats, const std::exception &e);

// The message of a read that another workstation's lock stopped: that
// another workstation is working with the database, text what (what could
// not be read), to try the same again in a moment, and the database's words
// on a detail line.
QString LockStopMessage(int what, const std::exception &e);
// What a change of the user's does to the database, for the words of its
// refusal.
enum class ChangeKind { Save, Delete, Cancel };
// The message of a read right after a change was committed that another
// workstation's lock stopped (locked) or that failed otherwise: the change
// was saved (a save, a cancel, a restore) or deleted and needs no repeat,
// text what (what could not be read) and, for another failure, its kind;
// the database's words on a detail line.
QString ReadBackMessage(ChangeKind kind, int what, const std::exception &e, bool locked);
// The message of a change refused for lack of room on the disk: nothing was
// saved (the input stays), deleted or cancelled, and what to do (make room,
// then the same again); the database's words on a detail line.
QString FullDiskMessage(ChangeKind kind, const QString &description);

// A file the program saved for the user that no application opened: the
// handler tells where it is and offers to open its folder. The dialogs
// install it; without one the notice goes to standard error.
using SavedFileHandler = std::function<void(const QString &title, const QString &path)>;
void OfferSavedFile(const QString &title, const QString &path);
SavedFileHandler SetSavedFileHandler(SavedFileHandler handler);

} // namespace vlt
