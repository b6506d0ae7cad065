/*
 * Finds the active language's template, HTML-encodes text through an entity lookup built on first
 * use, and fills placeholders using a stack of pending texts. FillMailTemplate reads the template
 * and every value put in as one stream. A value is pushed on top of the text it interrupts, and a
 * placeholder's name may run across several stacked texts. Each pushed value carries the keys of
 * the names being filled around it, so a value can't fill its own name again. ColumnText and
 * HasRow turn a recordset's exceptions into empty text or no row.
 */
#include "output/mail/mailtemplate.h"

#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "platform/base/progpath.h"

#include <QHash>

#include <vector>

namespace vlt::mail {

namespace {

struct Entity
{
    char16_t character;
    const char *name;
};

// The mail's list, in its order; each name means the character HTML 4 gives it.
constexpr Entity Entities[] = {
    {u'<', "lt"},          {u'>', "gt"},          {u'"', "quot"},        {u'\u00A9', "copy"},
    {u'\u2122', "trade"},  {u'\u00AE', "reg"},    {u'\u00A2', "cent"},   {u'\u00A3', "pound"},
    {u'\u20AC', "euro"},   {u'\u00A5', "yen"},    {u'\u00D7', "times"},  {u'\u00F7', "divide"},
    {u'\u00B1', "plusmn"}, {u'\u2261', "equiv"},  {u'\u00BD', "frac12"}, {u'\u00BC', "frac14"},
    {u'\u00BE', "frac34"}, {u'\u00A7', "sect"},   {u'\u00BF', "iquest"}, {u'\u201C', "ldquo"},
    {u'\u00A8', "uml"},    {u'\u201E', "bdquo"},  {u'\u00AD', "shy"},    {u'\u00AA', "ordf"},
    {u'\u00B9', "sup1"},   {u'\u00F0', "eth"},    {u'\u00D0', "ETH"},    {u'\u00BA', "ordm"},
    {u'\u00B2', "sup2"},   {u'\u00A6', "brvbar"}, {u'\u00AB', "laquo"},  {u'\u00D8', "Oslash"},
    {u'\u00B3', "sup3"},   {u'\u00C7', "Ccedil"}, {u'\u00AF', "macr"},   {u'\u00F8', "oslash"},
    {u'\u00E7', "ccedil"}, {u'\u00B8', "cedil"},  {u'\u0192', "fnof"},   {u'\u00B7', "middot"},
    {u'\u00AC', "not"},    {u'\u02DC', "tilde"},  {u'\u200D', "zwj"},    {u'\u02C6', "circ"},
    {u'\u2013', "ndash"},  {u'\u00B4', "acute"},  {u'\u00B6', "para"},   {u'\u00A4', "curren"},
    {u'\u2018', "lsquo"},  {u'\u00B0', "deg"},    {u'\u2019', "rsquo"},  {u'\u00BB', "raquo"},
    {u'\u00B5', "micro"},  {u'\u201A', "sbquo"},  {u'\u00A1', "iexcl"},  {u'\u00FC', "uuml"},
    {u'\u00DC', "Uuml"},   {u'\u00E4', "auml"},   {u'\u00C4', "Auml"},   {u'\u00F6', "ouml"},
    {u'\u00D6', "Ouml"},   {u'\u00E8', "egrave"}, {u'\u00C8', "Egrave"}, {u'\u00EF', "iuml"},
    {u'\u00CF', "Iuml"},   {u'\u00F5', "otilde"}, {u'\u00D5', "Otilde"}, {u'\u00E2', "acirc"},
    {u'\u00C2', "Acirc"},  {u'\u00ED', "iacute"}, {u'\u00CD', "Iacute"}, {u'\u00F3', "oacute"},
    {u'\u00D3', "Oacute"}, {u'\u00EB', "euml"},   {u'\u00CB', "Euml"},   {u'\u00FF', "yuml"},
    {u'\u0178', "Yuml"},   {u'\u00FD', "yacute"}, {u'\u00DD', "Yacute"}, {u'\u00E1', "aacute"},
    {u'\u00C1', "Aacute"}, {u'\u00FA', "uacute"}, {u'\u00DA', "Uacute"}, {u'\u00FB', "ucirc"},
    {u'\u00DB', "Ucirc"},  {u'\u00E0', "agrave"}, {u'\u00C0', "Agrave"}, {u'\u00EE', "icirc"},
    {u'\u00CE', "Icirc"},  {u'\u00F4', "ocirc"},  {u'\u00D4', "Ocirc"},  {u'\u00E9', "eacute"},
    {u'\u00C9', "Eacute"}, {u'\u00F9', "ugrave"}, {u'\u00D9', "Ugrave"}, {u'\u201D', "rdquo"},
    {u'\u00E5', "aring"},  {u'\u00C5', "Aring"},  {u'\u00EA', "ecirc"},  {u'\u00CA', "Ecirc"},
    {u'\u00EC', "igrave"}, {u'\u00CC', "Igrave"}, {u'\u0161', "scaron"}, {u'\u0160', "Scaron"},
    {u'\u00E3', "atilde"}, {u'\u00C3', "Atilde"}, {u'\u00F2', "ograve"}, {u'\u00D2', "Ograve"},
    {u'\u00F1', "ntilde"}, {u'\u00D1', "Ntilde"},
};
// Ties the list's length to the 110 names the header promises.
static_assert(std::size(Entities) == 110);

const QHash<char16_t, QString> &EntityTable()
{
    // Built once, on the first call: each character maps to "&name;", so '<' becomes "&lt;".
    static const QHash<char16_t, QString> table = [] {
        QHash<char16_t, QString> t;
        for (const Entity &e : Entities)
            t.insert(e.character, QLatin1Char('&') + QLatin1String(e.name) + QLatin1Char(';'));
        return t;
    }();
    return table;
}

// The column's text on the recordset's current row; "" for Null, no such
// column, no row, or a recordset that can't be read.
QString ColumnText(const RecordsetPtr &records, const QString &column)
{
    // Any std::exception from the recordset ends as "", so a failed read never stops a fill.
    try {
        if (!records || records->EOF_() || records->BOF_() || records->FieldIndex(column) < 0)
            return QString();
        return records->Field(column).toText();
    } catch (const std::exception &) {
        return QString();
    }
}

bool HasRow(const RecordsetPtr &records)
{
    try {
        // The short circuit means a null recordset is never asked for EOF or BOF.
        return records && !records->EOF_() && !records->BOF_();
    } catch (const std::exception &) {
        return false;
    }
}

// Text still to be filled: the template, or a value put in, with the
// placeholders being filled around it (their keys).
struct Pending
{
    // The pending text's position is where the next search for "[" starts.
    QString text;
    qsizetype pos = 0;
    // Keys of the placeholders whose values enclose this text; a value inherits its parent's keys
    // and adds its own.
    QStringList filling;
};

} // namespace

QString MailTemplatePath()
{
    const QString language = G().LanguageName;
    // Without a plain name the path is "", and the caller reports it.
    if (!IsPlainLanguageName(language))
        return QString();
    return ProgramPath(QStringLiteral("\\Templates\\Mail_") + language + QStringLiteral(".htm"));
}

QString HtmlEncode(const QString &text)
{
    const QHash<char16_t, QString> &table = EntityTable();
    QString result;
    // Sized to the input; entities only make the result longer.
    result.reserve(text.size());
    for (const QChar c : text) {
        const auto it = table.constFind(c.unicode());
        if (it == table.constEnd())
            result += c;
        else
            result += *it;
    }
    return result;
}

QString FillMailTemplate(const QString &Template, const RecordsetPtr &Reservation, const RecordsetPtr &Settings,
                         const QHash<QString, QString> &made)
{
    const bool hasRow = HasRow(Reservation);
    QString result;
    qsizetype broughtIn = 0;
    // Innermost last: a value is read before the text that followed its placeholder.
    std::vector<Pending> stack;
    stack.push_back({Template, 0, {}});
    while (!stack.empty()) {
        Pending &top = stack.back();
        const qsizetype open = top.text.indexOf(QLatin1Char('['), top.pos);
        if (open < 0) {
            // No further "[": the rest of the top text is written and popped, and the text below
            // resumes at the position set after its placeholder.
            result += QStringView(top.text).mid(top.pos);
            stack.pop_back();
            continue;
        }
        result += QStringView(top.text).mid(top.pos, open - top.pos);

        // The "]" may lie in the text around a value, as it would in the joined text.
        QString name;
        qsizetype closeIn = -1;
        qsizetype close = -1;
        // The name is collected from the top text downward until some text holds "]". Example: a
        // value "see [Fi" pushed inside a template that goes on "rstName] end" joins "Fi" and
        // "rstName" into "FirstName" with closeIn 0.
        for (qsizetype i = qsizetype(stack.size()) - 1; i >= 0; --i) {
            // Only the top text starts right after the "["; lower texts go on from their own
            // position.
            const qsizetype from = i == qsizetype(stack.size()) - 1 ? open + 1 : stack[size_t(i)].pos;
            close = stack[size_t(i)].text.indexOf(QLatin1Char(']'), from);
            if (close >= 0) {
                name += QStringView(stack[size_t(i)].text).mid(from, close - from);
                closeIn = i;
                break;
            }
            name += QStringView(stack[size_t(i)].text).mid(from);
        }
        if (closeIn < 0) {
            // No "]" follows: the rest stays as it is.
            result += QStringView(top.text).mid(open);
            // The top text from its "[" onward and each lower text's unread rest are written, in
            // stack order, and the fill ends.
            for (qsizetype i = qsizetype(stack.size()) - 2; i >= 0; --i)
                result += QStringView(stack[size_t(i)].text).mid(stack[size_t(i)].pos);
            break;
        }

        // Copied before the resize, which may destroy the element that top refers to.
        const QStringList filling = top.filling;
        // Drops the texts the name ran through, keeping the one that holds "]", which resumes just
        // after it.
        stack.resize(size_t(closeIn) + 1);
        stack.back().pos = close + 1;

        // Without a reservation row every placeholder is removed and gives "".
        if (!hasRow)
            continue;
        // Only a lower-case "s_" marks a setting; "[S_x]" names the reservation column "S_x".
        const bool setting = name.startsWith(QLatin1String("s_"));
        const QString column = setting ? name.mid(2) : name;
        // Columns are found without regard to letter case, so their keys are too.
        const QString key = (setting ? QStringLiteral("s:") : QStringLiteral("r:")) + column.toLower();
        // "[]" and a name already being filled around this point give "".
        if (column.isEmpty() || filling.contains(key))
            continue;
        // Made values are used only for reservation names and take precedence over a column of the
        // same name.
        const auto madeValue = setting ? made.constEnd() : made.constFind(column.toLower());
        const QString value = HtmlEncode(madeValue != made.constEnd() ? *madeValue
                                                                      : ColumnText(setting ? Settings : Reservation, column));
        // Example: with 4,194,000 characters already brought in, a 500-character value exceeds
        // 4,194,304 and gives "", while a later, shorter value may still fit.
        if (value.isEmpty() || broughtIn + value.size() > MaxFilledLength)
            continue;
        broughtIn += value.size();
        // The value is read from its start before the text after its placeholder.
        stack.push_back({value, 0, QStringList(filling) << key});
    }
    return result;
}

} // namespace vlt::mail
