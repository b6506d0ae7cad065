#pragma once
// The language files: "<program folder>/language/<name>.language", one per
// language, holding numbered texts ("kvtext.<n>=<text>") and form lines
// ("<form>.<control>[(<index>)].<property>=<text>"), and the one-shot override
// file "Data/Language.ini" whose first line names the language for the next
// start.

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vlt {

// A language file that can't be read, or a numbered text line whose number
// is no number.
class LanguageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The non-empty lines of the loaded language file, in file order, as read.
const QStringList &LanguageLines();

// Reads the language file at path into LanguageLines. An empty path does
// nothing; a file without any non-empty line leaves the list as it was.
// Throws LanguageError when the file can't be read.
void LoadLanguageLines(const QString &path);

// Stores every numbered text of LanguageLines with SetText, in file order, so
// a later line replaces an earlier one. Texts not in the file keep what an
// earlier language gave them. Throws LanguageError at the first text line
// whose number is no number; the texts before it are stored. Then the
// language's locale takes effect (UseLanguageLocale).
void BuildTextTable();

// The text that names the locale of a language ("de_DE", "en_US").
constexpr int kLanguageLocaleText = 1350;

// Dates and numbers follow the system's regional settings; where the system
// has none (C or POSIX), they follow the locale the active language names.
// BuildTextTable runs it after every load of a language.
void UseLanguageLocale();
// Qt's own texts (its file dialogs) in the language the locale text names,
// from "Translations/qtbase_<language>.qm" of the program folder; none for
// English or where the file is missing. Part of UseLanguageLocale.
void UseQtTranslation();

// Text number n of the named language's file, read from the file without
// loading it; "" when the file or the number is missing.
QString TextOfLanguage(const QString &name, int number);

// The language named by the override file, or "-" when there is none or its
// first line is empty. A file that names none is removed at once; one that
// names a language stays until RemoveLanguageOverride, once that language is
// stored (a start refused before it could store it keeps the file for the
// next start).
QString ReadLanguageOverride();
// Removes the override file, when there is one.
void RemoveLanguageOverride();

// A name fit to become part of a path: not empty, no "/", "\", "..", and no
// control characters.
bool IsPlainLanguageName(const QString &name);

// Path of the language file of a plain name (letter case of the folder and
// the file as found on disk); empty for a name that is not plain.
QString LanguageFileOf(const QString &name);

// A plain name whose language file is in the language folder.
bool IsInstalledLanguage(const QString &name);

// Names of the language files in the language folder (file names without
// ".language"), sorted by name without regard to letter case.
QStringList ListLanguages();

} // namespace vlt
