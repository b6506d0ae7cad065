#include "platform/base/vlocale.h"

#include "platform/base/oledate.h"
#include "platform/base/vbtext.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <optional>

namespace vlt {

namespace {

std::optional<QLocale> &PinnedLocale()
{
    static std::optional<QLocale> pinned;
    return pinned;
}

std::optional<QLocale> &FallbackLocale()
{
    static std::optional<QLocale> fallback;
    return fallback;
}

std::optional<bool> &SystemRegional()
{
    static std::optional<bool> regional;
    return regional;
}

bool ReadSystemRegional()
{
    // The time category decides, as the C library ranks it.
    for (const char *name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return VLocale::IsRegionalName(value);
    }
    return false;
}

// The one place that decides which locale is in force.
QLocale Decided()
{
    if (PinnedLocale())
        return *PinnedLocale();
    if (FallbackLocale() && !VLocale::SystemHasRegionalSettings())
        return *FallbackLocale();
    return QLocale::system();
}

QLocale Current()
{
    QLocale loc = Decided();
    loc.setNumberOptions(QLocale::DefaultNumberOptions);
    return loc;
}

QDateTime ToDateTime(double serial)
{
    const DateParts p = SplitSerial(serial);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

// The short date pattern without its year: the year field goes, and with it
// the literal that joins it to the day and month ("dd.MM.yyyy" gives "dd.MM.",
// "yyyy-MM-dd" gives "MM-dd"); a trailing literal may be typed or left out.
QString YearlessPattern(const QLocale &loc)
{
    QString fmt = VLocale::ShortDatePattern(loc);
    const int pos = fmt.indexOf(QLatin1Char('y'));
    int end = pos;
    while (end < fmt.size() && fmt.at(end) == QLatin1Char('y'))
        ++end;
    auto isField = [](QChar c) { return c == QLatin1Char('d') || c == QLatin1Char('M'); };
    bool fieldAfter = false;
    for (int i = end; i < fmt.size(); ++i)
        fieldAfter = fieldAfter || isField(fmt.at(i));
    if (fieldAfter) {
        while (end < fmt.size() && !isField(fmt.at(end)))
            ++end;
    }
    fmt.remove(pos, end - pos);
    return fmt.trimmed();
}

QString TimeSeparatorOf(const QLocale &loc)
{
    const QString fmt = loc.timeFormat(QLocale::ShortFormat);
    int i = fmt.indexOf(QLatin1Char('H'));
    if (i < 0)
        i = fmt.indexOf(QLatin1Char('h'));
    if (i >= 0) {
        while (i < fmt.size() && fmt.at(i).toLower() == QLatin1Char('h'))
            ++i;
        if (i < fmt.size() && !fmt.at(i).isLetterOrNumber() && fmt.at(i) != QLatin1Char('\''))
            return fmt.at(i);
    }
    return QStringLiteral(":");
}

QString Quoted(const QString &literal)
{
    QString q = literal;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString TimePattern(const QLocale &loc, bool seconds)
{
    const QString sep = Quoted(TimeSeparatorOf(loc));
    return QStringLiteral("HH") + sep + QStringLiteral("mm") + (seconds ? sep + QStringLiteral("ss") : QString());
}

// A small cursor over the text being parsed.
class Scanner
{
public:
    explicit Scanner(const QString &text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    int pos() const { return m_pos; }
    void reset(int pos) { m_pos = pos; }

    // Up to maxDigits ASCII digits; returns the count read.
    int digits(int maxDigits, int *value)
    {
        int n = 0;
        int v = 0;
        while (n < maxDigits && m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                break;
            v = v * 10 + (c.unicode() - '0');
            ++n;
            ++m_pos;
        }
        *value = v;
        return n;
    }

    bool nextIsDigit() const
    {
        return m_pos < m_text.size() && m_text.at(m_pos) >= QLatin1Char('0') && m_text.at(m_pos) <= QLatin1Char('9');
    }

    bool literal(const QString &s, Qt::CaseSensitivity cs = Qt::CaseSensitive)
    {
        if (s.isEmpty() || QStringView(m_text).mid(m_pos).startsWith(s, cs)) {
            m_pos += int(s.size());
            return true;
        }
        return false;
    }

    int blanks()
    {
        int n = 0;
        while (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(' ')) {
            ++m_pos;
            ++n;
        }
        return n;
    }

private:
    const QString &m_text;
    int m_pos = 0;
};

// H, H:mm or H:mm:ss with the given separator, and an optional AM/PM marker.
bool ParseTime(Scanner &s, const QString &separator, const QLocale &loc, int *seconds)
{
    int h = 0;
    int m = 0;
    int sec = 0;
    if (s.digits(2, &h) == 0 || s.nextIsDigit())
        return false;
    if (s.literal(separator)) {
        if (s.digits(2, &m) == 0 || s.nextIsDigit())
            return false;
        if (s.literal(separator)) {
            if (s.digits(2, &sec) == 0 || s.nextIsDigit())
                return false;
        }
    }
    const int afterTime = s.pos();
    s.blanks();
    bool marked = false;
    for (const QString &marker : {loc.amText(), loc.pmText(), QStringLiteral("AM"), QStringLiteral("PM")}) {
        if (!marker.isEmpty() && s.literal(marker, Qt::CaseInsensitive)) {
            if (h < 1 || h > 12)
                return false;
            const bool pm = marker.compare(loc.pmText(), Qt::CaseInsensitive) == 0
                            || marker == QStringLiteral("PM");
            h = h % 12 + (pm ? 12 : 0);
            marked = true;
            break;
        }
    }
    if (!marked)
        s.reset(afterTime);
    if (h > 23 || m > 59 || sec > 59)
        return false;
    *seconds = h * 3600 + m * 60 + sec;
    return true;
}

bool ValidDate(int y, int m, int d)
{
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// yyyy-MM-dd
bool ParseIsoDate(Scanner &s, int *y, int *m, int *d)
{
    if (s.digits(4, y) != 4 || s.nextIsDigit() || !s.literal(QStringLiteral("-")))
        return false;
    if (s.digits(2, m) == 0 || s.nextIsDigit() || !s.literal(QStringLiteral("-")))
        return false;
    if (s.digits(2, d) == 0 || s.nextIsDigit())
        return false;
    return ValidDate(*y, *m, *d);
}

// A month name of the locale at the scanner, abbreviated or full.
bool ParseMonthName(Scanner &s, const QLocale &loc, int *month)
{
    int bestLength = 0;
    for (int m = 1; m <= 12; ++m) {
        for (const QString &name : {loc.monthName(m, QLocale::LongFormat), loc.monthName(m, QLocale::ShortFormat),
                                    loc.standaloneMonthName(m, QLocale::LongFormat),
                                    loc.standaloneMonthName(m, QLocale::ShortFormat)}) {
            const int start = s.pos();
            if (name.size() > bestLength && s.literal(name, Qt::CaseInsensitive)) {
                bestLength = int(name.size());
                *month = m;
            }
            s.reset(start);
        }
    }
    if (bestLength == 0)
        return false;
    s.reset(s.pos() + bestLength);
    return true;
}

// A two-digit year: with no current year, 00-29 are 20xx and 30-99 19xx;
// else the year of that ending from 50 years before the current one to 49
// after it.
int FullYear(int twoDigits, int currentYear)
{
    if (currentYear <= 0)
        return twoDigits + (twoDigits < 30 ? 2000 : 1900);
    int year = currentYear / 100 * 100 + twoDigits;
    if (year > currentYear + 49)
        year -= 100;
    else if (year < currentYear - 50)
        year += 100;
    return year;
}

// A date read along a pattern of the locale: day and month with one or two
// digits (or the month's name where the pattern names it), the year with four
// or two digits, the literals as the pattern has them. Literals after the last
// field may be left out. A pattern without a year takes *y as it stands.
bool ParseDatePattern(Scanner &s, const QLocale &loc, const QString &fmt, int currentYear, int *y, int *m, int *d)
{
    const bool yearless = !fmt.contains(QLatin1Char('y'));
    const int fieldCount = yearless ? 2 : 3;
    int fields = 0;
    bool haveYear = false;
    bool haveMonth = false;
    bool haveDay = false;
    for (int i = 0; i < fmt.size();) {
        const QChar c = fmt.at(i);
        const int start = s.pos();
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            int run = 0;
            while (i < fmt.size() && fmt.at(i) == c) {
                ++i;
                ++run;
            }
            int value = 0;
            if (c == QLatin1Char('y')) {
                const int n = s.digits(4, &value);
                if ((n != 2 && n != 4) || s.nextIsDigit())
                    return false;
                *y = n == 2 ? FullYear(value, currentYear) : value;
                haveYear = true;
            } else if (c == QLatin1Char('M') && run >= 3) {
                if (!ParseMonthName(s, loc, m))
                    return false;
                haveMonth = true;
            } else if (c == QLatin1Char('d') && run >= 3) {
                return false;   // a weekday in the short date: not a form this parser reads
            } else {
                if (s.digits(2, &value) == 0 || s.nextIsDigit())
                    return false;
                (c == QLatin1Char('d') ? *d : *m) = value;
                (c == QLatin1Char('d') ? haveDay : haveMonth) = true;
            }
            ++fields;
            continue;
        }
        // A literal: quoted text, a blank (any number of blanks) or one character.
        QString literal;
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < fmt.size()) {
                if (fmt.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < fmt.size() && fmt.at(j + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += fmt.at(j++);
            }
            i = j + 1;
            if (literal.isEmpty())
                literal = QStringLiteral("'");   // '' stands for one quote
        } else {
            literal = c;
            ++i;
        }
        if (literal == QLatin1String(" ")) {
            s.blanks();
            continue;
        }
        if (!s.literal(literal, Qt::CaseInsensitive)) {
            if (fields < fieldCount)
                return false;
            s.reset(start);
        }
    }
    return (haveYear || yearless) && haveMonth && haveDay && ValidDate(*y, *m, *d);
}

bool ParseShortDate(Scanner &s, const QLocale &loc, int currentYear, int *y, int *m, int *d)
{
    return ParseDatePattern(s, loc, VLocale::ShortDatePattern(loc), currentYear, y, m, d);
}

// The text with the locale's own digits, where it has others, as ASCII digits.
QString AsciiDigits(const QString &text, const QLocale &loc)
{
    const QString zero = loc.zeroDigit();
    if (zero.size() != 1 || zero.at(0) == QLatin1Char('0'))
        return text;
    const char16_t z = zero.at(0).unicode();
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() >= z && c.unicode() <= z + 9)
            c = QLatin1Char(char('0' + (c.unicode() - z)));
    return out;
}

} // namespace

QString VLocale::ShortDatePattern(const QLocale &loc)
{
    QString fmt = loc.dateFormat(QLocale::ShortFormat);
    const int pos = fmt.indexOf(QLatin1Char('y'));
    if (pos < 0)
        return fmt + QStringLiteral(" yyyy");
    int end = pos;
    while (end < fmt.size() && fmt.at(end) == QLatin1Char('y'))
        ++end;
    fmt.replace(pos, end - pos, QStringLiteral("yyyy"));
    return fmt;
}

void VLocale::Pin(const QString &name)
{
    if (name.isEmpty())
        PinnedLocale().reset();
    else
        PinnedLocale() = QLocale(name);
}

QLocale VLocale::Locale()
{
    return Current();
}

void VLocale::SetFallback(const QString &name)
{
    const QLocale loc(name);
    if (name.trimmed().isEmpty() || loc.language() == QLocale::C)
        FallbackLocale().reset();
    else
        FallbackLocale() = loc;
}

QString VLocale::Fallback()
{
    return FallbackLocale() ? FallbackLocale()->name() : QString();
}

bool VLocale::IsRegionalName(const QString &name)
{
    // "C.UTF-8", "POSIX" and the like: the encoding and modifier say nothing.
    const QString base = name.trimmed().section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    return !base.isEmpty() && base != QLatin1String("C") && base != QLatin1String("POSIX");
}

bool VLocale::SystemHasRegionalSettings()
{
    if (!SystemRegional())
        SystemRegional() = ReadSystemRegional();
    return *SystemRegional();
}

void VLocale::RereadSystem()
{
    SystemRegional().reset();
}

QString VLocale::Name()
{
    return Current().name();
}

QString VLocale::ShortDate(double serial)
{
    const QLocale loc = Current();
    return loc.toString(ToDateTime(serial).date(), VLocale::ShortDatePattern(loc));
}

QString VLocale::MediumDate(double serial)
{
    const QLocale loc = Current();
    // Day, abbreviated month name, year; a locale that writes the day with a
    // point ("24. Dezember") keeps it.
    const bool dayWithPoint = loc.dateFormat(QLocale::LongFormat).contains(QStringLiteral("d."));
    const QString pattern = dayWithPoint ? QStringLiteral("dd. MMM yyyy") : QStringLiteral("dd MMM yyyy");
    return loc.toString(ToDateTime(serial).date(), pattern);
}

QString VLocale::LongDate(double serial)
{
    const QLocale loc = Current();
    QString fmt = loc.dateFormat(QLocale::LongFormat);
    if (!fmt.contains(QStringLiteral("yyyy")))
        fmt.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return loc.toString(ToDateTime(serial).date(), fmt);
}

QString VLocale::ShortTime(double serial)
{
    const QLocale loc = Current();
    return loc.toString(ToDateTime(serial).time(), TimePattern(loc, false));
}

QString VLocale::LongTime(double serial)
{
    const QLocale loc = Current();
    return loc.toString(ToDateTime(serial).time(), TimePattern(loc, true));
}

QString VLocale::Amount(double value)
{
    const QLocale loc = Current();
    if (!std::isfinite(value))
        return FormatNumber(value);
    // Cents rounded halves to even; a value that rounds to zero shows no sign.
    double cents = RoundHalfEven(value * 100.0);
    if (cents == 0.0)
        cents = 0.0;
    return loc.toString(cents / 100.0, 'f', 2);
}

QString VLocale::DecimalSeparator()
{
    return Current().decimalPoint();
}

QString VLocale::TimeSeparator()
{
    return TimeSeparatorOf(Current());
}

QString VLocale::FormatNumber(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");   // also for -0
    // Fifteen significant digits, as the classic conversion shows a double.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), DecimalSeparator());
    return text;
}

QString VLocale::DateText(double serial)
{
    const double day = DateOnly(serial);
    const double time = TimeOnly(serial);
    if (day == 0.0)
        return LongTime(serial);
    if (time == 0.0)
        return ShortDate(serial);
    return ShortDate(serial) + QLatin1Char(' ') + LongTime(serial);
}

namespace {

bool ParseDateTimeIn(const QString &text, double *serial, int currentYear, const QLocale &loc);

} // namespace

bool VLocale::ParseDateTime(const QString &text, double *serial)
{
    return ParseDateTimeIn(text, serial, QDate::currentDate().year(), Current());
}

bool VLocale::ParseStoredDateTime(const QString &text, double *serial)
{
    return ParseDateTimeIn(text, serial, 0, Current());
}

bool VLocale::ParseStoredDateTimeIn(const QString &text, const QLocale &locale, double *serial)
{
    return ParseDateTimeIn(text, serial, 0, locale);
}

namespace {

bool ParseDateTimeIn(const QString &text, double *serial, int currentYear, const QLocale &loc)
{
    const QString t = AsciiDigits(text.trimmed(), loc);
    if (t.isEmpty())
        return false;
    const QString timeSep = TimeSeparatorOf(loc);
    Scanner s(t);
    int y = 0;
    int m = 0;
    int d = 0;
    int seconds = 0;

    auto finish = [&](bool haveDate) {
        bool ok = true;
        const double value = haveDate ? MakeSerial(y, m, d, 0, 0, seconds, &ok)
                                      : double(seconds) / 86400.0;
        if (!ok)
            return false;
        if (serial)
            *serial = value;
        return true;
    };

    // ISO date, optionally with a time after a blank or "T".
    if (ParseIsoDate(s, &y, &m, &d)) {
        if (s.atEnd())
            return finish(true);
        if ((s.blanks() > 0 || s.literal(QStringLiteral("T")))
            && ParseTime(s, QStringLiteral(":"), loc, &seconds) && s.atEnd())
            return finish(true);
        return false;
    }

    // A time alone first: where the time and date separators are one character
    // (fi_FI "08.05.09"), the time form, which has no year of four digits, wins.
    s.reset(0);
    if (ParseTime(s, timeSep, loc, &seconds) && s.atEnd())
        return finish(false);

    s.reset(0);
    seconds = 0;
    if (ParseShortDate(s, loc, currentYear, &y, &m, &d)) {
        if (s.atEnd())
            return finish(true);
        if (s.blanks() > 0 && ParseTime(s, timeSep, loc, &seconds) && s.atEnd())
            return finish(true);
    }
    return false;
}

} // namespace

bool VLocale::ParseTypedDate(const QString &text, int currentYear, double *date)
{
    const QLocale loc = Current();
    const QString t = AsciiDigits(text.trimmed(), loc);
    if (t.isEmpty())
        return false;
    int y = currentYear;
    int m = 0;
    int d = 0;
    int seconds = 0;
    Scanner s(t);
    bool read = ParseIsoDate(s, &y, &m, &d) && s.atEnd();
    if (!read) {
        // The full date, optionally followed by a time of day, which is dropped.
        s.reset(0);
        read = ParseShortDate(s, loc, currentYear, &y, &m, &d)
               && (s.atEnd() || (s.blanks() > 0 && ParseTime(s, TimeSeparatorOf(loc), loc, &seconds) && s.atEnd()));
    }
    if (!read && currentYear > 0) {
        s.reset(0);
        y = currentYear;
        read = ParseDatePattern(s, loc, YearlessPattern(loc), currentYear, &y, &m, &d) && s.atEnd();
    }
    if (!read) {
        // ISO with a time, the other forms of the general reading; a time
        // alone is no date.
        double serial = 0.0;
        if (!ParseDateTimeIn(text, &serial, currentYear, loc) || serial < 1.0)
            return false;
        if (date)
            *date = DateOnly(serial);
        return true;
    }
    bool ok = true;
    const double value = MakeSerial(y, m, d, 0, 0, 0, &ok);
    if (!ok)
        return false;
    if (date)
        *date = value;
    return true;
}

QStringList VLocale::ShortDateSamples()
{
    // A two-digit day in every month (names differ in length), four-digit year.
    const QLocale loc = Current();
    QStringList samples;
    for (int month = 1; month <= 12; ++month)
        samples << loc.toString(QDate(2888, month, 28), VLocale::ShortDatePattern(loc));
    return samples;
}

bool VLocale::ParseNumber(const QString &text, double *value)
{
    return ParseNumberIn(text, Current(), value);
}

bool VLocale::ParseNumberIn(const QString &text, QLocale loc, double *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Digit grouping is refused: "1.000" must not silently become a thousand
    // where the point could be a mistyped decimal separator.
    loc.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = loc.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

} // namespace vlt
