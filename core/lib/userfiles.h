#pragma once
// The files the program saves for the user: printouts and e-mail drafts go to
// the folder "Vorlanta" of the user's documents folder (XDG), one file per
// printout or draft, named so the user finds it: "<kind> <yyyy-mm-dd>
// <customer>.<extension>", with " (2)", " (3)" ... when the name is taken.

#include <QByteArray>
#include <QString>

namespace vlt {

// "<the user's documents folder>/Vorlanta".
QString UserFilesFolder();

// The readable base name of a file: the kind, the date (ISO 8601, when
// given, that is not 0) and the customer (when not empty), joined by blanks;
// characters a file name can't hold become "-".
QString UserFileName(const QString &kind, double date, const QString &customer);

// Writes bytes to a new file "<baseName>.<extension>" of UserFilesFolder()
// (the folder for the user alone, mode 0700; the file mode 0600) and returns
// its path. An existing file is never replaced. "" and the reason in
// *failure when the folder or the file can't be written. The first call of a
// run also removes the drafts and documents older versions left in the
// user's cache folder.
QString SaveUserFile(const QByteArray &bytes, const QString &baseName, const QString &extension, QString *failure);

// Removes the folders "documents" and "mail" of the program's cache folder,
// where older versions handed printouts and drafts over.
void RemoveOldCacheFiles();

} // namespace vlt
