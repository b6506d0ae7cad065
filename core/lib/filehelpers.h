#pragma once
// Path and file operations of the core: existence, deletion, folders, path
// parts, file dates, the enumeration of matching files and whole-file reading.
// Paths use "/"; the functions that split paths also accept "\".

#include <QString>
#include <QStringList>

namespace vlt {

// The extension without its dot, "" when the name has none.
QString GetExtensionName(const QString &path);
// The text before its first NUL character (the whole text without one).
QString TrimAtNull(const QString &text);
// The same rule, for names taken from a search.
QString TrimFindName(const QString &name);

// True for an existing file (not a folder).
bool FileExists(const QString &path);
// Deletes the file, read-only or not; errors are ignored.
void DeleteFile(const QString &path);
// Creates the folder (and missing parents) when it is missing; errors are ignored.
void EnsureFolder(const QString &folder);

// The folder on the way to path that this user may not enter (no search
// right on it: mode 000, another user's folder), so that whatever lies at
// path can't even be looked at; "" when every folder on the way can be
// entered, or what hides path is anything else (a part that does not exist).
QString FolderNotEntered(const QString &path);

// The file's creation time in local time, to the second, or its modification
// time where the file system keeps no creation time; -1 (1899-12-29) when
// neither can be read.
double GetFileDate(const QString &path);

// The files (not folders) of the pattern's folder whose names match its last
// part ("*" and "?" as wildcards) without regard to letter case, sorted by
// name without regard to case.
QStringList MatchingFiles(const QString &pattern);
// Enumeration over MatchingFiles: with a pattern, starts a search, stores its
// handle in handle and returns the first name ("" and no open search when
// nothing matches); with an empty pattern, returns the next name of the search
// in handle, and "" at its end, which closes it.
QString FindFiles(int &handle, const QString &pattern);

// The file name without folder and extension.
QString GetBaseName(const QString &path);
// The folder part of the path closed by a separator (the one the path uses);
// the root alone for the root; "" for a bare name, so that appending a name
// keeps it beside the file.
QString GetParentFolder(const QString &path);

// The whole file as text in the ANSI code page (UTF-8 when the file is UTF-8,
// see DecodeAnsi). A file that cannot be read, a missing one included, is
// reported through ReportError (title text 30, the reason as message) and
// gives ""; a missing file is not created.
QString ReadTextFile(const QString &path);

// Gives the open file fd, a replacement about to take the place of the file
// at original, that file's group and permission bits, and its owner where
// this user may give it (the superuser; anyone else keeps the replacement as
// its own), so a database or settings file in a folder shared by a group
// stays usable by every member of it. True when there is no original or the
// group and bits (and the owner, where it could be given) now match; false
// when this user can't give them (a group it isn't in).
bool KeepOwnership(int fd, const QString &original);

// Copies the content of the file from into a new file to (replacing one
// there; readable and writable by this user alone until its owner and
// permissions are set). 0 when done, else the system's error number of the
// step that failed (ENOSPC: the disk has no room for it).
int CopyFileContent(const QString &from, const QString &to);

// Writes what the system holds of the file or folder at path to the disk
// (a folder: its entries, after a file in it was renamed). 0 when done, else
// the system's error number (ENOSPC: the disk has no room for it).
int SyncToDisk(const QString &path);

} // namespace vlt
