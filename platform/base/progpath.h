#pragma once
// The program folder and the paths below it.

#include <QString>

namespace vlt {

// The folder of the running executable, or the folder set by SetProgramFolder.
QString ProgramFolder();
// Overrides the program folder (tests, the staged program); empty returns to
// the executable's folder.
void SetProgramFolder(const QString &folder);

// A path written as "\Folder\file" below the program folder, with "/" between
// the parts. Each part that exists is matched without regard to letter case,
// so "\language\" and "\Language\Deutsch\" land in one folder; a part that does
// not exist yet is kept as written. "." and ".." parts are dropped: the result
// never leaves the program folder. A trailing separator is kept.
QString ProgramPath(const QString &relative);

// The path of an existing entry of folder whose name equals name without
// regard to letter case (an exact match first), or folder/name when none does.
QString MatchEntryCase(const QString &folder, const QString &name);

} // namespace vlt
