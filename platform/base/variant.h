#pragma once
// A dynamically typed value, as the database layer and the forms hand values around.

#include <QString>
#include <QtGlobal>

namespace vlt {

class Variant
{
public:
    enum class Type { Empty, Null, Integer, Double, Boolean, Text, Date };

    Variant() = default;                 // Empty
    Variant(int v) : m_type(Type::Integer), m_int(v) {}
    Variant(qint64 v) : m_type(Type::Integer), m_int(v) {}
    Variant(double v) : m_type(Type::Double), m_double(v) {}
    Variant(bool v) : m_type(Type::Boolean), m_int(v ? -1 : 0) {}
    Variant(const QString &v) : m_type(Type::Text), m_text(v) {}
    Variant(const char *v) : m_type(Type::Text), m_text(QString::fromUtf8(v)) {}

    static Variant null();
    // An OLE date serial: days since 1899-12-30, the time as the fraction.
    static Variant fromDate(double serial);

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Type::Empty; }
    bool isNull() const { return m_type == Type::Null; }
    bool isText() const { return m_type == Type::Text; }
    bool isDate() const { return m_type == Type::Date; }
    // Integer, Double, Boolean, or a Date (which is a number underneath).
    bool isNumber() const;
    // A number, or a text that the current locale reads as a number.
    bool isNumeric() const;

    // Conversions. A failed conversion sets *ok to false and returns 0 / empty.
    qint64 toInteger(bool *ok = nullptr) const;   // rounds halves to even
    double toDouble(bool *ok = nullptr) const;
    bool toBool(bool *ok = nullptr) const;        // non-zero is true; texts "True"/"False" too
    double toDate(bool *ok = nullptr) const;      // OLE serial; a text is parsed leniently
    // The text form in the current locale: numbers with its decimal separator and
    // no grouping, dates as short date / long time, Empty and Null as "".
    QString toText() const;

    // The raw payloads without conversion.
    qint64 rawInteger() const { return m_int; }
    double rawDouble() const { return m_double; }
    const QString &rawText() const { return m_text; }

    // Comparison as the lists and rules use it: numbers (booleans and dates
    // included) compare by value, texts without regard to letter case;
    // Null equals only Null, Empty only Empty.
    bool equals(const Variant &other) const;
    bool operator==(const Variant &other) const { return equals(other); }
    bool operator!=(const Variant &other) const { return !equals(other); }
    // Equal as stored or shown: as equals, but texts letter for letter.
    bool equalsExactly(const Variant &other) const;

private:
    Type m_type = Type::Empty;
    qint64 m_int = 0;
    double m_double = 0.0;
    QString m_text;
};

} // namespace vlt
