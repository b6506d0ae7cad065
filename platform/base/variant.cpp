#include "platform/base/variant.h"

#include "platform/base/vbtext.h"
#include "platform/base/vlocale.h"

#include <cmath>

namespace vlt {

Variant Variant::null()
{
    Variant v;
    // Null must be set explicitly; a default Variant is Empty.
    v.m_type = Type::Null;
    return v;
}

Variant Variant::fromDate(double serial)
{
    Variant v;
    v.m_type = Type::Date;
    v.m_double = serial;
    return v;
}

bool Variant::isNumber() const
{
    switch (m_type) {
    case Type::Integer:
    case Type::Double:
    case Type::Boolean:
    case Type::Date:
        return true;
    default:
        return false;
    }
}

bool Variant::isNumeric() const
{
    if (isNumber())
        return true;
    return m_type == Type::Text && VLocale::ParseNumber(m_text, nullptr);
}

double Variant::toDouble(bool *ok) const
{
    bool good = true;
    double value = 0.0;
    switch (m_type) {
    // Empty converts to 0 with success; Null fails.
    case Type::Empty:
        break;
    case Type::Null:
        good = false;
        break;
    case Type::Integer:
    // True is stored as -1, so it converts to -1.0.
    case Type::Boolean:
        value = double(m_int);
        break;
    case Type::Double:
    case Type::Date:
        value = m_double;
        break;
    case Type::Text:
        good = VLocale::ParseNumber(m_text, &value);
        if (!good)
            value = 0.0;
        break;
    }
    if (ok)
        *ok = good;
    return value;
}

qint64 Variant::toInteger(bool *ok) const
{
    // Returned directly, so values beyond 2^53 keep full precision.
    if (m_type == Type::Integer || m_type == Type::Boolean) {
        if (ok)
            *ok = true;
        return m_int;
    }
    bool good = false;
    // Halves go to even: 2.5 gives 2, 3.5 gives 4. A NaN fails both comparisons below.
    const double d = RoundHalfEven(toDouble(&good));
    // The range check keeps the cast defined; 2^63 itself is out of range.
    if (!good || !(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    return qint64(d);
}

bool Variant::toBool(bool *ok) const
{
    if (m_type == Type::Text) {
        const QString t = m_text.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            // After trimming, any letter case; only "True" has four letters.
            return t.size() == 4;
        }
    }
    bool good = false;
    const double d = toDouble(&good);
    if (ok)
        *ok = good;
    // Empty gives false with ok true; Null or an unreadable text gives false with ok false.
    return good && d != 0.0;
}

double Variant::toDate(bool *ok) const
{
    if (m_type == Type::Text) {
        double serial = 0.0;
        const bool good = VLocale::ParseDateTime(m_text, &serial);
        if (ok)
            *ok = good;
        return good ? serial : 0.0;
    }
    // Numbers pass through as serials; True becomes -1.0.
    return toDouble(ok);
}

QString Variant::toText() const
{
    switch (m_type) {
    case Type::Empty:
    case Type::Null:
        return QString();
    case Type::Integer:
        return QString::number(m_int);
    case Type::Double:
        return VLocale::FormatNumber(m_double);
    case Type::Boolean:
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Text:
        return m_text;
    case Type::Date:
        return VLocale::DateText(m_double);
    }
    return QString();
}

bool Variant::equals(const Variant &other) const
{
    if (isNumber() && other.isNumber()) {
        // Integers and Booleans compare as integers, so True equals Integer -1 exactly.
        if ((m_type == Type::Integer || m_type == Type::Boolean)
            && (other.m_type == Type::Integer || other.m_type == Type::Boolean))
            return m_int == other.m_int;
        // Mixed kinds compare as doubles: Integer 1 equals Double 1.0, and a Date equals its
        // serial.
        return toDouble() == other.toDouble();
    }
    if (m_type == Type::Text && other.m_type == Type::Text)
        return m_text.compare(other.m_text, Qt::CaseInsensitive) == 0;
    // Null against anything else, Empty included, is unequal.
    if (m_type == Type::Null || other.m_type == Type::Null)
        return m_type == other.m_type;
    if (m_type == Type::Empty || other.m_type == Type::Empty)
        return m_type == other.m_type;
    // A number and a text are never equal.
    return false;
}

bool Variant::equalsExactly(const Variant &other) const
{
    // "abc" and "ABC" are equal under equals but not here.
    if (m_type == Type::Text && other.m_type == Type::Text)
        return m_text == other.m_text;
    return equals(other);
}

} // namespace vlt
