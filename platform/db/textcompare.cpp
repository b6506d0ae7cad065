#include "platform/db/textcompare.h"

#include <QHash>
#include <QString>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

namespace vlt::db {

// The language's order of the printable ASCII characters as one weight each
// (1 and up; 0 for every other byte), equal weights for letters that differ
// only in case.
struct TextComparer::AsciiTable
{
    std::array<quint8, 256> weight{};
};

namespace {

constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kLastPrintable = 0x7e;

// Languages whose order treats no run of ASCII letters as one letter (as
// Czech does "ch" or Breton "c'h"), so the order of single characters and
// pairs, which the table is checked against, is the order of all texts.
bool AsciiHasNoDigraphs(QLocale::Language language)
{
    switch (language) {
    case QLocale::C:
    case QLocale::German:
    case QLocale::English:
    case QLocale::French:
    case QLocale::Italian:
        return true;
    default:
        return false;
    }
}

// The table for a collator, or none when its order of ASCII texts is not the
// order of their weights, character by character (letters the language joins,
// characters it ignores, accents of ASCII letters, a collator that skips
// punctuation). Checked on every text of one and two characters.
std::shared_ptr<const TextComparer::AsciiTable> MakeAsciiTable(const QCollator &collator)
{
    if (!AsciiHasNoDigraphs(collator.locale().language()))
        return nullptr;
    auto compare = [&](const std::u16string &x, const std::u16string &y) {
        const int r = collator.compare(QStringView(x), QStringView(y));
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    };

    std::vector<std::u16string> singles;
    for (char16_t c = kFirstPrintable; c <= kLastPrintable; ++c)
        singles.push_back(std::u16string(1, c));
    std::stable_sort(singles.begin(), singles.end(),
                     [&](const std::u16string &x, const std::u16string &y) { return compare(x, y) < 0; });
    auto table = std::make_shared<TextComparer::AsciiTable>();
    int weight = 1;
    for (size_t i = 0; i < singles.size(); ++i) {
        if (i > 0 && compare(singles[i - 1], singles[i]) != 0)
            ++weight;
        table->weight[size_t(singles[i][0])] = quint8(weight);
    }

    // Every text of one and two characters in the table's order; the
    // collator must agree on each neighbour, and so on all of them.
    auto weights = [&](const std::u16string &s) {
        std::array<int, 2> w{0, 0};
        for (size_t i = 0; i < s.size(); ++i)
            w[i] = table->weight[size_t(s[i])];
        return w;
    };
    std::vector<std::u16string> texts = singles;
    for (const std::u16string &x : singles)
        for (const std::u16string &y : singles)
            texts.push_back(x + y);
    std::stable_sort(texts.begin(), texts.end(), [&](const std::u16string &x, const std::u16string &y) {
        return weights(x) < weights(y);
    });
    for (size_t i = 1; i < texts.size(); ++i) {
        const int expected = weights(texts[i - 1]) == weights(texts[i]) ? 0 : -1;
        if (compare(texts[i - 1], texts[i]) != expected)
            return nullptr;
    }
    return table;
}

// One table per language for the process.
std::shared_ptr<const TextComparer::AsciiTable> AsciiTableFor(const QCollator &collator)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const TextComparer::AsciiTable>> tables;
    const QString key = collator.locale().name();
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = tables.constFind(key);
        if (found != tables.constEnd())
            return found.value();
    }
    auto table = MakeAsciiTable(collator);
    std::lock_guard<std::mutex> lock(mutex);
    tables.insert(key, table);
    return table;
}

// UTF-8 into a buffer of at least bytes characters; ASCII, the common case,
// without the decoder. Returns the characters written.
qsizetype DecodeUtf8(const char *bytes, int size, QChar *out)
{
    int i = 0;
    while (i < size && static_cast<unsigned char>(bytes[i]) < 0x80) {
        out[i] = QChar(char16_t(bytes[i]));
        ++i;
    }
    if (i == size)
        return size;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return decoder.appendToBuffer(out + i, QByteArrayView(bytes + i, size - i)) - out;
}

} // namespace

TextComparer::TextComparer(const QLocale &locale) : m_collator(locale)
{
    // Case-insensitive means the collator's secondary strength: letters and
    // accents count, letter case does not.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
}

const TextComparer::AsciiTable *TextComparer::Ascii() const
{
    // Made when a statement first compares texts, not when the connection
    // opens: checking it against the collator takes some milliseconds.
    std::call_once(m_asciiMade, [this] { m_ascii = AsciiTableFor(m_collator); });
    return m_ascii.get();
}

int TextComparer::Compare(QStringView a, QStringView b) const
{
    if (a == b)
        return 0;
    const int r = m_collator.compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int TextComparer::CompareUtf8(const char *a, int aBytes, const char *b, int bBytes) const
{
    if (aBytes == bBytes && std::memcmp(a, b, size_t(aBytes)) == 0)
        return 0;
    if (const AsciiTable *table = Ascii()) {
        // Both of printable ASCII: the first differing weight decides, else
        // the shorter text comes first.
        const auto *ua = reinterpret_cast<const unsigned char *>(a);
        const auto *ub = reinterpret_cast<const unsigned char *>(b);
        const quint8 *w = table->weight.data();
        const int common = std::min(aBytes, bBytes);
        int result = 0;
        int i = 0;
        bool ascii = true;
        for (; i < common; ++i) {
            const quint8 wa = w[ua[i]];
            const quint8 wb = w[ub[i]];
            if (wa == 0 || wb == 0) {
                ascii = false;
                break;
            }
            if (wa != wb) {
                result = wa < wb ? -1 : 1;
                ++i;
                break;
            }
        }
        // The rest must be printable ASCII too: a combining accent after a
        // letter makes it another letter.
        for (int j = i; ascii && j < aBytes; ++j)
            ascii = w[ua[j]] != 0;
        for (int j = i; ascii && j < bBytes; ++j)
            ascii = w[ub[j]] != 0;
        if (ascii)
            return result != 0 ? result : (aBytes < bBytes ? -1 : (aBytes > bBytes ? 1 : 0));
    }
    // Decoded into buffers on the stack: a sort calls this for every pair.
    QVarLengthArray<QChar, 256> ua(aBytes + 1);
    QVarLengthArray<QChar, 256> ub(bBytes + 1);
    const qsizetype na = DecodeUtf8(a, aBytes, ua.data());
    const qsizetype nb = DecodeUtf8(b, bBytes, ub.data());
    return Compare(QStringView(ua.data(), na), QStringView(ub.data(), nb));
}

namespace {

struct PatternItem
{
    enum Kind : unsigned char { Char, AnyRun, AnyOne } kind;
    char32_t cp;
};

using CodePoints = QVarLengthArray<char32_t, 128>;
using Pattern = QVarLengthArray<PatternItem, 64>;

// The code points of s, composed so that a "u" with a combining diaeresis is
// the one letter "ü", and folded to one letter case when fold is set.
void CodePointsOf(QStringView s, bool fold, CodePoints &out)
{
    QString composed;
    bool plain = true;
    for (QChar c : s)
        if (c.unicode() >= 0x300) {
            plain = false;
            break;
        }
    if (!plain) {
        composed = s.toString().normalized(QString::NormalizationForm_C);
        s = composed;
    }
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t cp = s[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
            ++i;
        }
        out.append(fold ? QChar::toCaseFolded(cp) : cp);
    }
}

void ParsePattern(QStringView pattern, char32_t escape, Pattern &out)
{
    CodePoints cps;
    CodePointsOf(pattern, false, cps);
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (escape && c == escape && i + 1 < cps.size())
            out.append({PatternItem::Char, QChar::toCaseFolded(cps[++i])});
        else if (c == U'%')
            out.append({PatternItem::AnyRun, 0});
        else if (c == U'_')
            out.append({PatternItem::AnyOne, 0});
        else
            out.append({PatternItem::Char, QChar::toCaseFolded(c)});
    }
}

// Greedy match with one step back to the last "%": linear in practice, at
// worst text length times pattern length.
template <typename TextAt, typename PatAt>
bool Match(qsizetype tn, TextAt textAt, qsizetype pn, PatAt patAt)
{
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype starJ = -1;
    qsizetype starI = 0;
    while (i < tn) {
        if (j < pn) {
            const PatternItem p = patAt(j);
            if (p.kind == PatternItem::AnyRun) {
                starJ = ++j;
                starI = i;
                continue;
            }
            if (p.kind == PatternItem::AnyOne || p.cp == textAt(i)) {
                ++i;
                ++j;
                continue;
            }
        }
        if (starJ < 0)
            return false;
        i = ++starI;
        j = starJ;
    }
    while (j < pn && patAt(j).kind == PatternItem::AnyRun)
        ++j;
    return j == pn;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

bool IsAscii(const char *s)
{
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return false;
    return true;
}

} // namespace

bool TextComparer::Like(QStringView text, QStringView pattern, char32_t escape)
{
    CodePoints t;
    CodePointsOf(text, true, t);
    Pattern p;
    ParsePattern(pattern, escape, p);
    return Match(
        t.size(), [&](qsizetype i) { return t[i]; }, p.size(), [&](qsizetype j) { return p[j]; });
}

QString TextComparer::SearchFold(QStringView text)
{
    CodePoints cps;
    CodePointsOf(text, true, cps);
    return QString::fromUcs4(cps.constData(), cps.size());
}

QString TextComparer::LikeLiteral(QStringView text, QChar escape)
{
    QString literal;
    literal.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == escape)
            literal += escape;
        literal += c;
    }
    return literal;
}

bool TextComparer::LikeUtf8(const char *text, const char *pattern, char32_t escape)
{
    if (escape < 0x80 && IsAscii(text) && IsAscii(pattern)) {
        // Plain ASCII, the common case of a search: no decoding at all.
        const qsizetype tn = qsizetype(std::strlen(text));
        Pattern p;
        for (const char *c = pattern; *c; ++c) {
            if (escape && char32_t(static_cast<unsigned char>(*c)) == escape && c[1])
                p.append({PatternItem::Char, char32_t(AsciiLower(*++c))});
            else if (*c == '%')
                p.append({PatternItem::AnyRun, 0});
            else if (*c == '_')
                p.append({PatternItem::AnyOne, 0});
            else
                p.append({PatternItem::Char, char32_t(AsciiLower(*c))});
        }
        return Match(
            tn, [&](qsizetype i) { return char32_t(AsciiLower(text[i])); }, p.size(),
            [&](qsizetype j) { return p[j]; });
    }
    return Like(QString::fromUtf8(text), QString::fromUtf8(pattern), escape);
}

} // namespace vlt::db
