#pragma once
// Text comparison as the program expects it of its database: letter case is
// ignored for every letter (umlauts and accented letters included) and texts
// sort as the user's language sorts them ('alpha' < 'Ärger' < 'Zeta').
// Accents still count: 'Müller' and 'Muller' differ.
//
// Each connection installs one comparer as SQLite's NOCASE collation and as
// its like() function; the recordset's Find uses the same one, so a row that
// the database finds is the row that Find finds.

#include <QCollator>
#include <QLocale>
#include <QStringView>

#include <memory>
#include <mutex>

namespace vlt::db {

class TextComparer
{
public:
    explicit TextComparer(const QLocale &locale);

    // < 0, 0 or > 0; equal means equal but for letter case.
    int Compare(QStringView a, QStringView b) const;
    // UTF-8 texts, as SQLite hands them over.
    int CompareUtf8(const char *a, int aBytes, const char *b, int bBytes) const;
    // True when CompareUtf8 orders texts of printable ASCII by a table of the
    // language's order instead of asking the collator: the same result, a sort
    // of names many times faster. The table is made on first use.
    bool HasAsciiTable() const { return Ascii() != nullptr; }

    // SQL LIKE: "%" any run of characters, "_" exactly one; letter case ignored.
    // escape, when not null, makes the character after it literal.
    static bool Like(QStringView text, QStringView pattern, char32_t escape = 0);
    static bool LikeUtf8(const char *text, const char *pattern, char32_t escape = 0);
    // The text as LIKE compares it: composed (NFC), each character folded to
    // one letter case. "%w%" (w without "%" and "_") matches a text exactly
    // when SearchFold(text) holds SearchFold(w); the search index keeps this
    // form (SQL function SearchFold).
    static QString SearchFold(QStringView text);
    // The text as a part of a LIKE pattern that matches it character for
    // character: "%", "_" and the escape itself each preceded by the escape.
    static QString LikeLiteral(QStringView text, QChar escape = QLatin1Char('\\'));

    struct AsciiTable;

private:
    const AsciiTable *Ascii() const;

    QCollator m_collator;
    mutable std::once_flag m_asciiMade;
    mutable std::shared_ptr<const AsciiTable> m_ascii;
};

} // namespace vlt::db
