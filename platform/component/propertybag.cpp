/*
 * Stores a control's settings as an ordered list of name/value pairs, converts fonts to and from
 * QFont, and checks and resolves picture paths. A bag finds every key through indexOf, a
 * case-insensitive linear search, so each name appears at most once. Every value has a kind:
 * Value, Color, Font or Picture. The Read methods fall back to the caller's default, and the Write
 * methods that take a default skip values equal to it. Equality is exact for texts and by value
 * for numbers, so a pair of bags compares equal whatever the order of their keys.
 */
#include "platform/component/propertybag.h"

#include <QDir>

namespace vlt {

QFont FontDesc::ToQFont() const
{
    // A non-positive Size leaves the size QFont picks. The weight is clamped to 1..1000, the range
    // QFont::Weight takes, so 0 becomes 1 and 1200 becomes 1000.
    QFont f(Name);
    if (Size > 0)
        f.setPointSizeF(Size);
    f.setWeight(QFont::Weight(qBound(1, Weight, 1000)));
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(Strikethrough);
    return f;
}

FontDesc FontDesc::FromQFont(const QFont &font)
{
    // Fields the font does not give keep FontDesc's defaults: with neither a point nor a pixel
    // size, Size stays 8.25, and Charset is never set here. For example, 12 pixels give 12 * 72 /
    // 96 = 9 points.
    FontDesc d;
    d.Name = font.family();
    // A font sized in pixels counts them at 96 per inch, as the forms lay fonts out.
    if (font.pointSizeF() > 0)
        d.Size = font.pointSizeF();
    else if (font.pixelSize() > 0)
        d.Size = font.pixelSize() * 72.0 / 96.0;
    d.Weight = font.weight();
    d.Italic = font.italic();
    d.Underline = font.underline();
    d.Strikethrough = font.strikeOut();
    return d;
}

PropertyValue PropertyValue::Color(std::uint32_t oleColor)
{
    // Only the member of the chosen kind is set; the others keep their defaults, and operator==
    // looks at nothing else.
    PropertyValue v;
    v.m_kind = Kind::Color;
    v.m_color = oleColor;
    return v;
}

PropertyValue PropertyValue::Font(const FontDesc &font)
{
    PropertyValue v;
    v.m_kind = Kind::Font;
    v.m_font = font;
    return v;
}

PropertyValue PropertyValue::Picture(const QString &path)
{
    PropertyValue v;
    v.m_kind = Kind::Picture;
    v.m_picture = path;
    return v;
}

namespace {

bool isPlainNumber(Variant::Type t)
{
    return t == Variant::Type::Integer || t == Variant::Type::Double;
}

// Variant::equals ignores the letter case of texts; a bag must not, or a
// caption differing from its default only in case would be lost on saving.
bool sameVariant(const Variant &a, const Variant &b)
{
    // Integer 3 and Double 3.0 count as the same value. A Date and a Double holding equal numbers
    // do not, because only Integer and Double are plain numbers.
    if (a.type() != b.type()) {
        if (!isPlainNumber(a.type()) || !isPlainNumber(b.type()))
            return false;
        const double x = a.type() == Variant::Type::Integer ? double(a.rawInteger()) : a.rawDouble();
        const double y = b.type() == Variant::Type::Integer ? double(b.rawInteger()) : b.rawDouble();
        return x == y;
    }
    switch (a.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return true;
    case Variant::Type::Integer:
    case Variant::Type::Boolean:
        return a.rawInteger() == b.rawInteger();
    case Variant::Type::Double:
    case Variant::Type::Date:
        return a.rawDouble() == b.rawDouble();
    case Variant::Type::Text:
        // QString's == keeps letter case, so "OK" and "Ok" differ here.
        return a.rawText() == b.rawText();
    }
    return false;
}

} // namespace

bool PropertyValue::operator==(const PropertyValue &other) const
{
    // Kinds must match, so a Color 255 never equals an Integer 255.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Value:
        return sameVariant(m_value, other.m_value);
    case Kind::Color:
        return m_color == other.m_color;
    case Kind::Font:
        return m_font == other.m_font;
    case Kind::Picture:
        return m_picture == other.m_picture;
    }
    return false;
}

int PropertyBag::indexOf(const QString &name) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const PropertyValue *PropertyBag::Find(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[i].second;
}

void PropertyBag::Set(const QString &name, const PropertyValue &value)
{
    // Replacing keeps the pair's place in Keys() but takes the new spelling: Set("caption") after
    // Set("Caption") leaves one key, "caption".
    const int i = indexOf(name);
    if (i < 0)
        m_items.append({name, value});
    else
        m_items[i] = {name, value};
}

void PropertyBag::Remove(const QString &name)
{
    const int i = indexOf(name);
    if (i >= 0)
        m_items.removeAt(i);
}

QStringList PropertyBag::Keys() const
{
    QStringList keys;
    for (const auto &item : m_items)
        keys.append(item.first);
    return keys;
}

bool PropertyBag::operator==(const PropertyBag &other) const
{
    // With equal counts and unique keys, finding each key of this bag with an equal value in the
    // other is enough. Key order and letter case don't matter.
    if (Count() != other.Count())
        return false;
    for (const auto &item : m_items) {
        const PropertyValue *v = other.Find(item.first);
        if (!v || !(*v == item.second))
            return false;
    }
    return true;
}

Variant PropertyBag::ReadProperty(const QString &name, const Variant &def) const
{
    const PropertyValue *v = Find(name);
    if (!v)
        return def;
    if (v->kind() == PropertyValue::Kind::Value)
        return v->value();
    // A colour comes back as an Integer holding its unsigned value, e.g. 0x8000000F as 2147483663.
    // Fonts and pictures give def.
    if (v->kind() == PropertyValue::Kind::Color)
        return Variant(qint64(v->color()));
    return def;
}

std::uint32_t PropertyBag::ReadColor(const QString &name, std::uint32_t def) const
{
    const PropertyValue *v = Find(name);
    if (!v)
        return def;
    if (v->kind() == PropertyValue::Kind::Color)
        return v->color();
    // A colour written as a plain number, also as the negative long of a system colour.
    if (v->kind() == PropertyValue::Kind::Value && v->value().type() == Variant::Type::Integer) {
        const qint64 n = v->value().rawInteger();
        // The range accepts both signed and unsigned 32-bit readings, and the cast wraps
        // negatives: -2147483633 becomes 0x8000000F. Integers outside it, and Doubles, give def.
        if (n >= -qint64(0x80000000LL) && n <= qint64(0xFFFFFFFFLL))
            return std::uint32_t(n);
    }
    return def;
}

FontDesc PropertyBag::ReadFont(const QString &name, const FontDesc &def) const
{
    const PropertyValue *v = Find(name);
    return v && v->kind() == PropertyValue::Kind::Font ? v->font() : def;
}

QString PropertyBag::ReadPicture(const QString &name) const
{
    const PropertyValue *v = Find(name);
    return v && v->kind() == PropertyValue::Kind::Picture ? v->picture() : QString();
}

void PropertyBag::WriteProperty(const QString &name, const Variant &value)
{
    Set(name, PropertyValue(value));
}

void PropertyBag::WriteProperty(const QString &name, const Variant &value, const Variant &def)
{
    // The value is compared through sameVariant, so a text that differs from its default only in
    // letter case is still written.
    if (!sameVariant(value, def))
        Set(name, PropertyValue(value));
}

void PropertyBag::WriteColor(const QString &name, std::uint32_t value, std::uint32_t def)
{
    if (value != def)
        Set(name, PropertyValue::Color(value));
}

void PropertyBag::WriteFont(const QString &name, const FontDesc &value, const FontDesc &def)
{
    if (!(value == def))
        Set(name, PropertyValue::Font(value));
}

void PropertyBag::WritePicture(const QString &name, const QString &path)
{
    // An empty path writes nothing and leaves any earlier picture of the key in place.
    if (!path.isEmpty())
        Set(name, PropertyValue::Picture(path));
}

bool IsPicturePath(const QString &path)
{
    // A resource path is refused only for a ".." part after a slash, e.g. ":/img/../x.png"; any
    // other colon it holds is allowed.
    if (path.startsWith(QLatin1String(":/")))
        return !path.contains(QLatin1String("/../")) && !path.endsWith(QLatin1String("/.."));
    // Empty paths, rooted paths and any ':' (such as a drive letter) are refused before splitting.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))
        || path.contains(QLatin1Char(':')))
        return false;
    // Backslashes count as separators and empty parts are skipped, so "pics\logo.bmp" gives [pics,
    // logo.bmp] and passes, while "pics/../x" fails.
    const QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        if (p == QLatin1String(".."))
            return false;
    }
    return !parts.isEmpty();
}

QString ResolvePicturePath(const QString &programFolder, const QString &path)
{
    if (!IsPicturePath(path))
        return QString();
    // A resource path comes back unchanged. Any other path is joined to programFolder and cleaned,
    // so folder "/app" with "pics\logo.bmp" gives "/app/pics/logo.bmp".
    if (path.startsWith(QLatin1String(":/")))
        return path;
    return QDir::cleanPath(QDir(programFolder).filePath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))));
}

} // namespace vlt
