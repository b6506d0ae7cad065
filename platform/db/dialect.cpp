#include "platform/db/dialect.h"

#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/dberror.h"

#include <sqlite3.h>

#include <QVarLengthArray>

#include <algorithm>

namespace vlt::db {

namespace {

enum class TokKind { Word, Number, String, QuotedName, Punct };

struct Tok
{
    TokKind kind;
    int start;
    int end;
    int depth;   // parenthesis depth at the token
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsWordStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsWordChar(unsigned char c)
{
    return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$';
}

[[noreturn]] void Refuse(const QString &what)
{
    throw DbError(SQLITE_ERROR, what);
}

// Splits the text into the tokens that matter; blanks and comments are skipped.
// Literals and quoted names are tokens of their own, so nothing inside them is
// ever taken for SQL.
void Tokenize(const QByteArray &s, QVarLengthArray<Tok, 64> &toks)
{
    const int n = int(s.size());
    const char *p = s.constData();
    // One token for every few characters, so the list seldom grows.
    toks.reserve(n / 4 + 16);
    int depth = 0;
    int i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (IsSpace(char(c))) {
            ++i;
        } else if (c == '-' && i + 1 < n && p[i + 1] == '-') {
            while (i < n && p[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && p[i + 1] == '*') {
            const int close = s.indexOf("*/", i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char closing = c == '[' ? ']' : char(c);
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    Refuse(c == '\'' ? QStringLiteral("A text in quotes is not closed: %1").arg(QString::fromUtf8(s))
                                     : QStringLiteral("A quoted name is not closed: %1").arg(QString::fromUtf8(s)));
                if (p[j] == closing) {
                    // A doubled quote stands for itself inside the literal.
                    if (closing != ']' && j + 1 < n && p[j + 1] == closing) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            toks.append({c == '\'' ? TokKind::String : TokKind::QuotedName, i, j + 1, depth});
            i = j + 1;
        } else if (IsWordStart(c)) {
            int j = i + 1;
            while (j < n && IsWordChar(static_cast<unsigned char>(p[j])))
                ++j;
            toks.append({TokKind::Word, i, j, depth});
            i = j;
        } else if (c >= '0' && c <= '9') {
            int j = i + 1;
            while (j < n && (IsWordChar(static_cast<unsigned char>(p[j])) || p[j] == '.'))
                ++j;
            toks.append({TokKind::Number, i, j, depth});
            i = j;
        } else {
            if (c == ')')
                --depth;
            toks.append({TokKind::Punct, i, i + 1, depth});
            if (c == '(')
                ++depth;
            ++i;
        }
    }
}

template <std::size_t N>
bool IsWord(const QByteArray &s, const Tok &t, const char (&word)[N])
{
    return t.kind == TokKind::Word && t.end - t.start == int(N - 1)
           && qstrnicmp(s.constData() + t.start, word, int(N - 1)) == 0;
}

bool IsPunct(const QByteArray &s, const Tok &t, char c)
{
    return t.kind == TokKind::Punct && s.at(t.start) == c;
}

bool IsDigits(const QByteArray &s, const Tok &t)
{
    if (t.kind != TokKind::Number)
        return false;
    for (int i = t.start; i < t.end; ++i)
        if (s.at(i) < '0' || s.at(i) > '9')
            return false;
    return true;
}

QString Unquoted(const QByteArray &s, const Tok &t)
{
    if (t.kind == TokKind::Word)
        return QString::fromUtf8(s.constData() + t.start, t.end - t.start);
    const char closing = s.at(t.end - 1);
    QByteArray inner = s.mid(t.start + 1, t.end - t.start - 2);
    if (closing != ']')
        inner.replace(QByteArray(2, closing), QByteArray(1, closing));
    return QString::fromUtf8(inner);
}

bool ReadOwnForm(QStringView t, double *serial);
bool ReadOwnFormLiteral(const QByteArray &s, int start, int end, double *serial);

constexpr std::size_t kMostLifted = 2000;

// The value SQLite itself gives a decimal literal in a statement's text,
// asked of the linked library (its text-to-real conversion, the one its
// parser uses for such a literal): a bound value then means exactly what the
// literal meant, whatever that library's rounding. One small in-memory
// database per thread asks it. False when it can't be asked.
bool ReadAsSqlite(const char *text, int size, double *value)
{
    struct Reader
    {
        sqlite3 *db = nullptr;
        sqlite3_stmt *cast = nullptr;
        Reader()
        {
            if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
                sqlite3_prepare_v2(db, "SELECT CAST(?1 AS REAL)", -1, &cast, nullptr);
        }
        ~Reader()
        {
            sqlite3_finalize(cast);
            sqlite3_close(db);
        }
    };
    thread_local Reader reader;
    if (!reader.cast)
        return false;
    bool ok = sqlite3_bind_text(reader.cast, 1, text, size, SQLITE_STATIC) == SQLITE_OK
              && sqlite3_step(reader.cast) == SQLITE_ROW
              && sqlite3_column_type(reader.cast, 0) == SQLITE_FLOAT;
    if (ok)
        *value = sqlite3_column_double(reader.cast, 0);
    sqlite3_reset(reader.cast);
    sqlite3_clear_bindings(reader.cast);
    return ok;
}

bool IsDecimal(const QByteArray &s, const Tok &t)
{
    if (t.kind != TokKind::Number)
        return false;
    int points = 0;
    for (int i = t.start; i < t.end; ++i) {
        const char c = s.at(i);
        if (c == '.')
            ++points;
        else if (c < '0' || c > '9')
            return false;
    }
    return points == 1 && s.at(t.end - 1) != '.';
}

// Replaces the date literals of the layer's own form and the decimal numbers
// by ? marks, their values into values. Every select list of a SELECT keeps
// its literals as written, a nested one too: an unaliased column takes its
// name from its text. Texts with marks of their own, texts that name an
// index (INDEXED BY, whose partial index the planner matches by the literal
// of its condition) and every other kind of statement (a view's or a
// default's definition takes no marks) stay as they are. True when
// something was lifted.
bool LiftLiterals(QByteArray &s, QVarLengthArray<Tok, 64> &toks, int count, std::vector<double> &values,
                  std::vector<bool> &whole)
{
    // EXPLAIN shows the plan of the statement as it is run.
    int first = 0;
    if (count > 1 && IsWord(s, toks[0], "EXPLAIN"))
        first = count > 3 && IsWord(s, toks[1], "QUERY") && IsWord(s, toks[2], "PLAN") ? 3 : 1;
    const bool select = IsWord(s, toks[first], "SELECT");
    if (!select && !IsWord(s, toks[first], "INSERT") && !IsWord(s, toks[first], "UPDATE")
        && !IsWord(s, toks[first], "DELETE"))
        return false;
    for (int i = 0; i < count; ++i) {
        if (toks[i].kind == TokKind::Punct) {
            const char c = s.at(toks[i].start);
            if (c == '?' || c == ':' || c == '@' || c == '$')
                return false;
        }
        if (i + 1 < count && IsWord(s, toks[i], "INDEXED") && IsWord(s, toks[i + 1], "BY"))
            return false;
    }

    // Which tokens lie in a select list: from a SELECT to the FROM at its own
    // depth (or to the end of its parentheses), with everything nested in it.
    QVarLengthArray<bool, 64> inList(count, false);
    if (select) {
        QVarLengthArray<int, 16> listDepth;   // depths of the select lists open
        for (int i = first; i < count; ++i) {
            const Tok &t = toks[i];
            while (!listDepth.isEmpty() && t.depth < listDepth.back())
                listDepth.pop_back();
            if (IsWord(s, t, "SELECT")) {
                if (listDepth.isEmpty() || listDepth.back() != t.depth)
                    listDepth.append(t.depth);
            } else if (IsWord(s, t, "FROM") && !listDepth.isEmpty() && listDepth.back() == t.depth) {
                listDepth.pop_back();
            }
            inList[i] = !listDepth.isEmpty();
        }
    }

    // The text with its marks, and its tokens (those of the text, shifted,
    // and a "?" for each literal lifted), so it needs no second reading.
    QByteArray out;
    int copied = 0;
    QVarLengthArray<Tok, 64> outToks;
    outToks.reserve(toks.size());
    int copiedTok = 0;
    const auto copyTokensBefore = [&](int tok) {
        const int shift = int(out.size()) - copied;
        for (; copiedTok < tok; ++copiedTok) {
            Tok t = toks[copiedTok];
            t.start += shift;
            t.end += shift;
            outToks.append(t);
        }
    };
    // Tokens firstTok to lastTok become one mark for value.
    const auto lift = [&](int firstTok, int lastTok, double value, bool isWhole) {
        if (out.isEmpty())
            out.reserve(s.size());
        const int begin = toks[firstTok].start;
        copyTokensBefore(firstTok);
        out.append(s.constData() + copied, begin - copied);
        outToks.append({TokKind::Punct, int(out.size()), int(out.size()) + 1, toks[firstTok].depth});
        out.append('?');
        copied = toks[lastTok].end;
        copiedTok = lastTok + 1;
        values.push_back(value);
        whole.push_back(isWhole);
    };
    for (int i = first; i < count; ++i) {
        const Tok &t = toks[i];
        if (inList[i])
            continue;
        // "IN (3, 4, 5)": a list of whole numbers, values of no meaning to the
        // plan (the position of a column is never written so).
        if (IsWord(s, t, "IN") && i + 1 < count && IsPunct(s, toks[i + 1], '(')) {
            int k = i + 2;
            bool list = false;
            while (k + 1 < count && IsDigits(s, toks[k]) && toks[k].end - toks[k].start <= 15) {
                if (IsPunct(s, toks[k + 1], ')')) {
                    list = true;
                    break;
                }
                if (!IsPunct(s, toks[k + 1], ','))
                    break;
                k += 2;
            }
            if (list) {
                for (int m = i + 2; m <= k; m += 2)
                    lift(m, m, s.mid(toks[m].start, toks[m].end - toks[m].start).toDouble(), true);
                i = k + 1;
                continue;
            }
        }
        if (IsWord(s, t, "CDate") && i + 3 < count && IsPunct(s, toks[i + 1], '(')
            && toks[i + 2].kind == TokKind::String && IsPunct(s, toks[i + 3], ')')) {
            double serial = 0.0;
            if (ReadOwnFormLiteral(s, toks[i + 2].start, toks[i + 2].end, &serial)) {
                lift(i, i + 3, serial, false);
                i += 3;
            }
        } else if (IsDecimal(s, t) && !(i > 0 && IsPunct(s, toks[i - 1], '.') && toks[i - 1].end == t.start)) {
            double value = 0.0;
            if (ReadAsSqlite(s.constData() + t.start, t.end - t.start, &value))
                lift(i, i, value, false);
        }
    }
    // A text of thousands of values (a long list of keys) stays as written,
    // far below the database's limit of marks; it is hardly asked twice.
    if (values.empty() || values.size() > kMostLifted) {
        values.clear();
        whole.clear();
        return false;
    }
    copyTokensBefore(int(toks.size()));
    out.append(s.constData() + copied, s.size() - copied);
    s = std::move(out);
    // Copied, not moved: this Qt's move assignment of a QVarLengthArray
    // loses the block the target held.
    toks.resize(0);
    toks.append(outToks.constData(), outToks.size());
    return true;
}

} // namespace

int BindLifted(sqlite3_stmt *statement, const TranslatedSql &sql)
{
    for (size_t i = 0; i < sql.lifted.size(); ++i) {
        const int rc = sql.liftedWhole[i] ? sqlite3_bind_int64(statement, int(i) + 1, sqlite3_int64(sql.lifted[i]))
                                          : sqlite3_bind_double(statement, int(i) + 1, sql.lifted[i]);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

TranslatedSql TranslateSql(const QString &text, bool liftLiterals)
{
    TranslatedSql out;
    QByteArray s = text.toUtf8();
    QVarLengthArray<Tok, 64> toks;
    Tokenize(s, toks);

    // One statement: after the first ";" only further ";" may follow. A
    // trigger's body (BEGIN ... END) holds statements that each end in ";".
    const auto statementEnd = [&] {
        const int all = int(toks.size());
        bool trigger = false;
        for (int i = 1; i < std::min(all, 3) && IsWord(s, toks[0], "CREATE"); ++i)
            trigger = trigger || IsWord(s, toks[i], "TRIGGER");
        bool inBody = false;
        int cases = 0;
        for (int i = 0; i < all; ++i) {
            if (trigger) {
                if (IsWord(s, toks[i], "BEGIN") && !inBody)
                    inBody = true;
                else if (inBody && IsWord(s, toks[i], "CASE"))
                    ++cases;
                else if (inBody && IsWord(s, toks[i], "END"))
                    inBody = cases-- > 0;
                if (inBody)
                    continue;
            }
            if (!IsPunct(s, toks[i], ';'))
                continue;
            for (int k = i + 1; k < all; ++k)
                if (!IsPunct(s, toks[k], ';'))
                    Refuse(QStringLiteral("Only one statement can be run at a time; text follows the first one: %1")
                               .arg(text));
            return i;
        }
        return all;
    };
    int count = statementEnd();
    if (count == 0)
        Refuse(QStringLiteral("The SQL text holds no statement."));

    if (liftLiterals && LiftLiterals(s, toks, count, out.lifted, out.liftedWhole))
        count = statementEnd();

    out.isSelect = IsWord(s, toks[0], "SELECT");
    if (!out.isSelect) {
        out.sql = s;
        return out;
    }

    int listStart = 1;
    bool distinct = false;
    if (listStart < count && (IsWord(s, toks[listStart], "DISTINCT") || IsWord(s, toks[listStart], "ALL"))) {
        distinct = IsWord(s, toks[listStart], "DISTINCT");
        ++listStart;
    }
    int removeFrom = -1;
    int removeTo = -1;
    QByteArray limit;
    if (listStart + 1 < count && IsWord(s, toks[listStart], "TOP") && IsDigits(s, toks[listStart + 1])) {
        removeFrom = toks[listStart].start;
        removeTo = toks[listStart + 1].end;
        limit = " LIMIT " + s.mid(toks[listStart + 1].start, toks[listStart + 1].end - toks[listStart + 1].start);
        listStart += 2;
    }

    // A select of one table or view by name, without anything that merges rows.
    bool single = !distinct && listStart < count;
    int from = -1;
    for (int i = listStart; i < count && single; ++i) {
        const Tok &t = toks[i];
        if (t.depth != 0)
            continue;
        if (IsWord(s, t, "GROUP") || IsWord(s, t, "HAVING") || IsWord(s, t, "UNION") || IsWord(s, t, "EXCEPT")
            || IsWord(s, t, "INTERSECT") || IsWord(s, t, "JOIN"))
            single = false;
        else if (from < 0 && IsWord(s, t, "FROM"))
            from = i;
    }
    if (single && from >= 0 && from + 1 < count) {
        const Tok &name = toks[from + 1];
        const bool nameOk = name.kind == TokKind::QuotedName
                            || (name.kind == TokKind::Word && !IsWord(s, name, "SELECT"));
        const bool endOk = from + 2 >= count || IsWord(s, toks[from + 2], "WHERE")
                           || IsWord(s, toks[from + 2], "ORDER");
        if (nameOk && endOk && name.depth == 0) {
            out.sourceName = Unquoted(s, name);
            out.sourceRef = s.mid(name.start, name.end - name.start);
        }
    }

    const int stmtEnd = toks[count - 1].end;
    if (removeFrom >= 0) {
        out.sql.reserve(s.size() + limit.size());
        out.sql.append(s.constData(), removeFrom);
        out.sql.append(s.constData() + removeTo, stmtEnd - removeTo);
        out.sql.append(limit);
        out.sql.append(s.constData() + stmtEnd, s.size() - stmtEnd);
    } else {
        out.sql = s;
    }
    if (!out.sourceName.isEmpty()) {
        // Right before FROM: after the caller's whole list, so its column
        // numbers stay as they are.
        out.keyInsertAt = toks[from].start - (removeFrom >= 0 ? removeTo - removeFrom : 0);
    }
    return out;
}

QString SqlDate(double serial)
{
    const DateParts p = SplitSerial(serial);
    // Written by hand: the period test and every window write many of them.
    if (p.year < 0 || p.year > 9999)
        return QString::asprintf("CDate('%04d-%02d-%02d %02d:%02d:%02d')", p.year, p.month, p.day, p.hour,
                                 p.minute, p.second);
    char text[] = "CDate('yyyy-mm-dd hh:nn:ss')";
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(7, p.year, 4);
    put(12, p.month, 2);
    put(15, p.day, 2);
    put(18, p.hour, 2);
    put(21, p.minute, 2);
    put(24, p.second, 2);
    return QString::fromLatin1(text, int(sizeof(text)) - 1);
}

QString SqlText(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

namespace {

// Digits at [from, from + count) of t as a number, or -1.
template <typename Text>
int DigitsAt(Text t, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = char16_t(t[i].unicode());
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The layer's own form, exactly "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss".
template <typename Text>
bool ReadOwnFormOf(Text t, double *serial)
{
    const auto at = [&t](int i) { return char16_t(t[i].unicode()); };
    if (t.size() != 10 && t.size() != 19)
        return false;
    if (at(4) != u'-' || at(7) != u'-')
        return false;
    const int y = DigitsAt(t, 0, 4);
    const int m = DigitsAt(t, 5, 2);
    const int d = DigitsAt(t, 8, 2);
    int hh = 0;
    int nn = 0;
    int ss = 0;
    if (t.size() == 19) {
        if (at(10) != u' ' || at(13) != u':' || at(16) != u':')
            return false;
        hh = DigitsAt(t, 11, 2);
        nn = DigitsAt(t, 14, 2);
        ss = DigitsAt(t, 17, 2);
    }
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m) || hh < 0 || hh > 23 || nn < 0 || nn > 59
        || ss < 0 || ss > 59)
        return false;
    bool ok = false;
    const double value = MakeSerial(y, m, d, hh, nn, ss, &ok);
    if (ok && serial)
        *serial = value;
    return ok;
}

bool ReadOwnForm(QStringView t, double *serial)
{
    return ReadOwnFormOf(t, serial);
}

// The same straight from a literal of the SQL text, quotes and all: the own
// form holds no quote, so its text needs no unquoting.
bool ReadOwnFormLiteral(const QByteArray &s, int start, int end, double *serial)
{
    return ReadOwnFormOf(QLatin1StringView(s.constData() + start + 1, end - start - 2), serial);
}

} // namespace

namespace {

bool ReadDateTextBy(QStringView text, double *serial, bool (*localeForms)(const QString &, double *))
{
    const QStringView t = text.trimmed();
    if (ReadOwnForm(t, serial))
        return true;
    return localeForms(t.toString(), serial);
}

} // namespace

bool ReadDateText(QStringView text, double *serial)
{
    return ReadDateTextBy(text, serial, &VLocale::ParseDateTime);
}

bool ReadStoredDateText(QStringView text, double *serial)
{
    return ReadDateTextBy(text, serial, &VLocale::ParseStoredDateTime);
}

} // namespace vlt::db
