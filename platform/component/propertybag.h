#pragma once
// Property bags: the typed key/value store in which a placed control keeps its
// settings between runs. Keys are property names, compared without regard to
// letter case; values are plain values (Variant), OLE colours, fonts or
// pictures. A key the bag lacks reads as the default the reader gives.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/base/variant.h"

namespace vlt {

// A font as the bags and the ambient properties carry it.
struct FontDesc
{
    QString Name = QStringLiteral("MS Sans Serif");
    double Size = 8.25;        // points
    int Weight = 400;          // 400 normal, 700 bold
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    int Charset = 0;           // 2 symbol

    bool operator==(const FontDesc &) const = default;
    QFont ToQFont() const;
    static FontDesc FromQFont(const QFont &font);
};

// One value of a bag.
class PropertyValue
{
public:
    enum class Kind { Value, Color, Font, Picture };

    PropertyValue() = default;                 // an Empty plain value
    PropertyValue(const Variant &value) : m_value(value) {}
    static PropertyValue Color(std::uint32_t oleColor);
    static PropertyValue Font(const FontDesc &font);
    // A picture by its path below the program folder ("" is no picture).
    static PropertyValue Picture(const QString &path);

    Kind kind() const { return m_kind; }
    const Variant &value() const { return m_value; }
    std::uint32_t color() const { return m_color; }
    const FontDesc &font() const { return m_font; }
    const QString &picture() const { return m_picture; }

    // Exact equality: texts with their letter case, numbers by value.
    bool operator==(const PropertyValue &other) const;

private:
    Kind m_kind = Kind::Value;
    Variant m_value;
    std::uint32_t m_color = 0;
    FontDesc m_font;
    QString m_picture;
};

class PropertyBag
{
public:
    // Reads give the default for a missing key and for a value of another kind
    // (a colour also reads as a plain number, a plain integer as a colour).
    Variant ReadProperty(const QString &name, const Variant &def = Variant()) const;
    std::uint32_t ReadColor(const QString &name, std::uint32_t def) const;
    FontDesc ReadFont(const QString &name, const FontDesc &def) const;
    QString ReadPicture(const QString &name) const;    // "" when none

    // Writing with a default leaves the bag untouched when the value equals the
    // default (an earlier value of the key stays); writing again replaces.
    void WriteProperty(const QString &name, const Variant &value);
    void WriteProperty(const QString &name, const Variant &value, const Variant &def);
    void WriteColor(const QString &name, std::uint32_t value, std::uint32_t def);
    void WriteFont(const QString &name, const FontDesc &value, const FontDesc &def);
    void WritePicture(const QString &name, const QString &path);   // "" is the default

    bool Contains(const QString &name) const { return indexOf(name) >= 0; }
    const PropertyValue *Find(const QString &name) const;
    void Set(const QString &name, const PropertyValue &value);
    void Remove(const QString &name);
    void Clear() { m_items.clear(); }
    QStringList Keys() const;                  // in the order first written
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }

    bool operator==(const PropertyBag &other) const;

private:
    int indexOf(const QString &name) const;
    QList<std::pair<QString, PropertyValue>> m_items;
};

// A picture path as bags hold it: relative to the program folder with "/" between
// its parts, or a resource path ":/...". Absolute paths and ".." parts are refused,
// so design data never reaches outside the program's pictures.
bool IsPicturePath(const QString &path);
// The file of a picture below programFolder, or "" for a refused path.
QString ResolvePicturePath(const QString &programFolder, const QString &path);

} // namespace vlt
