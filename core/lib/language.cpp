/*
 * Loads a language file's non-blank lines into one static list and turns its numbered
 * "kvtext.<n>=<text>" lines into the text table through SetText. It then points the locale
 * fallback and Qt's translator at the language that text 1350 names. LoadLanguageLines must run
 * before BuildTextTable, which reads only that list. The other functions read single texts
 * straight from a language file, read and remove the override file, and check and list language
 * names, which pass IsPlainLanguageName before they become paths.
 */
#include "core/lib/language.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <cmath>
#include <limits>
#include <memory>

#include "core/lib/filehelpers.h"
#include "core/lib/texts.h"
#include "platform/base/cp1252.h"
#include "platform/base/progpath.h"
#include "platform/base/vbtext.h"
#include "platform/base/vlocale.h"

namespace vlt {

namespace {

QStringList &Lines()
{
    // Built on first use and shared by LoadLanguageLines, BuildTextTable and LanguageLines.
    static QStringList lines;
    return lines;
}

const QString kExtension = QStringLiteral(".language");

// Lines end with CR LF in the delivered files; a bare LF is taken as well.
QStringList SplitFileLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // A file ending in a line end would leave an empty last element: "a\r\nb\r\n" gives "a" and
    // "b".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

// The number of a text line: blanks around it allowed, a fraction rounded
// half to even, and it must fit 32 bits.
bool TextNumber(const QString &digits, int *n)
{
    bool ok = false;
    const double value = Trim(digits).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    // Half to even: "2.5" becomes 2 and "3.5" becomes 4; the range is checked on the double,
    // before the cast.
    const double whole = RoundHalfEven(value);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return false;
    *n = static_cast<int>(whole);
    return true;
}

} // namespace

const QStringList &LanguageLines()
{
    return Lines();
}

void LoadLanguageLines(const QString &path)
{
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw LanguageError(QStringLiteral("%1: %2").arg(path, f.errorString()).toStdString());
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw LanguageError(QStringLiteral("%1: %2").arg(path, f.errorString()).toStdString());

    QStringList kept;
    // Lines of blanks only are dropped; the kept lines stay untrimmed.
    for (const QString &line : SplitFileLines(DecodeAnsi(data)))
        if (!Trim(line).isEmpty())
            kept.append(line);
    if (!kept.isEmpty())
        Lines() = kept;
}

namespace {

// A numbered text line's number and text; false for other lines.
bool ParseTextLine(const QString &line, int *n, QString *text)
{
    if (!line.contains(QLatin1String("kvtext."), Qt::CaseInsensitive))
        return false;
    *n = 0;
    // n was reset to 0 above, so a line with no "=" after its first dot reports 0 rather than the
    // previous line's number.
    const qsizetype dot = line.indexOf(QLatin1Char('.'));
    const qsizetype eq = line.indexOf(QLatin1Char('='), dot + 1);
    // The number lies between the first dot and the next "=": "kvtext.12=Hello/n" gives 12 and
    // "Hello" followed by CR LF.
    if (dot >= 0 && eq >= 0 && !TextNumber(line.mid(dot + 1, eq - dot - 1), n))
        throw LanguageError(QStringLiteral("Keine Textnummer: %1").arg(line).toStdString());

    // Without any "=" the whole line becomes the text.
    const qsizetype firstEq = line.indexOf(QLatin1Char('='));
    *text = firstEq < 0 ? line : RTrim(line.mid(firstEq + 1));
    text->replace(QLatin1String("/n"), QLatin1String("\r\n"));
    return true;
}

} // namespace

void BuildTextTable()
{
    int n = 0;
    QString text;
    for (const QString &line : std::as_const(Lines()))
        if (ParseTextLine(line, &n, &text))
            SetText(n, text);
    UseLanguageLocale();
}

void UseLanguageLocale()
{
    VLocale::SetFallback(Trim(GetText(kLanguageLocaleText)));
    UseQtTranslation();
}

void UseQtTranslation()
{
    // Qt's own dialogs (file choosers) speak the language: Qt's translation of
    // its base texts from the program folder's "Translations"; English is Qt's own.
    static QTranslator *installed = nullptr;
    if (!QCoreApplication::instance())
        return;
    // Only one translator is installed at a time: the previous one is removed and deleted first,
    // so a failed load below leaves none installed.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    // The part before "_" in lower case: "de_DE" gives "de" and the file qtbase_de; "C" gives "c",
    // which is treated like English.
    const QString language = Trim(GetText(kLanguageLocaleText)).section(QLatin1Char('_'), 0, 0).toLower();
    if (language.isEmpty() || language == QLatin1String("en") || language == QLatin1String("c"))
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + language, ProgramPath(QStringLiteral("\\Translations"))))
        return;
    // Ownership passes to the static pointer only after a successful load; otherwise unique_ptr
    // deletes the translator.
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
}

QString TextOfLanguage(const QString &name, int number)
{
    // A name that isn't plain gives an empty path, which fails to open, so the answer is "".
    QFile f(LanguageFileOf(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString found;
    int n = 0;
    QString text;
    // A text number that can't be read ends the scan; whatever was found before it is returned.
    try {
        // Every matching line overwrites found, so the last line with that number wins, as in
        // BuildTextTable.
        for (const QString &line : SplitFileLines(DecodeAnsi(f.readAll())))
            if (ParseTextLine(line, &n, &text) && n == number)
                found = text;
    } catch (const LanguageError &) {
    }
    return found;
}

namespace {

QString OverridePath()
{
    return ProgramPath(QStringLiteral("\\Data\\Language.ini"));
}

} // namespace

QString ReadLanguageOverride()
{
    QFile f(OverridePath());
    if (!f.exists())
        return QStringLiteral("-");
    QString name;
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray first = f.readLine();
        f.close();
        while (first.endsWith('\n') || first.endsWith('\r'))
            first.chop(1);
        name = Trim(DecodeAnsi(first));
    }
    // A file that names no language has nothing to keep for later.
    if (name.isEmpty()) {
        RemoveLanguageOverride();
        return QStringLiteral("-");
    }
    return name;
}

void RemoveLanguageOverride()
{
    QFile::remove(OverridePath());
}

bool IsPlainLanguageName(const QString &name)
{
    // Separators and ".." would let the name leave the language folder once it is joined into a
    // path.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString LanguageFileOf(const QString &name)
{
    if (!IsPlainLanguageName(name))
        return QString();
    return ProgramPath(QStringLiteral("\\language\\") + name + kExtension);
}

bool IsInstalledLanguage(const QString &name)
{
    const QString path = LanguageFileOf(name);
    return !path.isEmpty() && FileExists(path);
}

QStringList ListLanguages()
{
    QStringList names;
    // Names that aren't plain are skipped, so every listed name passes LanguageFileOf.
    for (const QString &file : MatchingFiles(ProgramPath(QStringLiteral("\\language\\*")) + kExtension)) {
        const QString name = GetBaseName(file);
        if (IsPlainLanguageName(name))
            names.append(name);
    }
    return names;
}

} // namespace vlt
