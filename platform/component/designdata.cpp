/*
 * Reads and writes a form's design data as JSON: an object whose "controls" array holds, for each
 * control, its name, an optional ProgID, an optional extender bag and a bag of properties. Plain
 * values map onto JSON scalars. Colours, fonts, pictures and dates become one-key objects tagged
 * by kind, and an empty object stands for an empty value. FromJson checks every entry before it
 * replaces the list, so broken input leaves the data as it was. Controls are found, replaced and
 * removed by name without case.
 */
#include "platform/component/designdata.h"

#include "platform/base/vbtext.h"
#include "platform/component/errortext.h"
#include "platform/component/registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

namespace vlt {

using component::SetError;

namespace {

// Member names of each control's JSON entry; ToJson writes them and FromJson reads them.
const char *const kControls = "controls";
const char *const kName = "name";
const char *const kProgId = "progid";
const char *const kExtender = "extender";
const char *const kProperties = "properties";

// Writes all seven fields under the same keys that parseFont accepts.
QJsonValue fontToJson(const FontDesc &f)
{
    QJsonObject o;
    o.insert(QLatin1String("name"), f.Name);
    o.insert(QLatin1String("size"), f.Size);
    o.insert(QLatin1String("weight"), f.Weight);
    o.insert(QLatin1String("italic"), f.Italic);
    o.insert(QLatin1String("underline"), f.Underline);
    o.insert(QLatin1String("strikethrough"), f.Strikethrough);
    o.insert(QLatin1String("charset"), f.Charset);
    return o;
}

// Tagged kinds become one-key objects, so reading can tell a colour or a date from a plain number
// or string.
QJsonValue valueToJson(const PropertyValue &v)
{
    switch (v.kind()) {
    case PropertyValue::Kind::Color:
        return QJsonObject{{QLatin1String("color"),
                            QLatin1String("0x") + QString::number(v.color(), 16).rightJustified(8, QLatin1Char('0')).toUpper()}};
    case PropertyValue::Kind::Font:
        return QJsonObject{{QLatin1String("font"), fontToJson(v.font())}};
    case PropertyValue::Kind::Picture:
        return QJsonObject{{QLatin1String("picture"), v.picture()}};
    case PropertyValue::Kind::Value:
        break;
    }
    const Variant &x = v.value();
    switch (x.type()) {
    case Variant::Type::Empty:
        // Read back by valueFromJson as a default PropertyValue.
        return QJsonObject();
    case Variant::Type::Null:
        return QJsonValue(QJsonValue::Null);
    case Variant::Type::Integer:
        return QJsonValue(x.rawInteger());
    case Variant::Type::Double:
        return QJsonValue(x.rawDouble());
    case Variant::Type::Boolean:
        // A Boolean keeps its value as an integer, and any nonzero value is true.
        return QJsonValue(x.rawInteger() != 0);
    case Variant::Type::Text:
        return QJsonValue(x.rawText());
    case Variant::Type::Date:
        // Tagged so that reading gives a date back, not a Double.
        return QJsonObject{{QLatin1String("date"), x.rawDouble()}};
    }
    return QJsonValue();
}

bool parseColor(const QJsonValue &j, std::uint32_t *color)
{
    if (j.isDouble()) {
        const double d = j.toDouble();
        // Refuses anything that is not a whole number from 0 to 4294967295; for example, 255
        // passes, while -1 and 1.5 fail.
        if (d < 0 || d > 4294967295.0 || d != std::floor(d))
            return false;
        *color = std::uint32_t(d);
        return true;
    }
    // Accepts a "0x" or "&H" prefix, 1 to 8 hex digits and an optional trailing "&"; "&HFF&" gives
    // 255.
    static const QRegularExpression re(QStringLiteral("^(?:0[xX]|&[hH])([0-9A-Fa-f]{1,8})&?$"));
    const QRegularExpressionMatch m = re.match(j.toString());
    if (!m.hasMatch())
        return false;
    *color = m.captured(1).toUInt(nullptr, 16);
    return true;
}

bool parseFont(const QJsonValue &j, FontDesc *font)
{
    // A missing key keeps the FontDesc default. An unknown key, a wrongly typed value or a size
    // that is not above 0 fails the whole font, and *font is then left untouched.
    if (!j.isObject())
        return false;
    const QJsonObject o = j.toObject();
    FontDesc f;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString k = it.key();
        const QJsonValue v = it.value();
        if (k == QLatin1String("name") && v.isString())
            f.Name = v.toString();
        else if (k == QLatin1String("size") && v.isDouble() && v.toDouble() > 0)
            f.Size = v.toDouble();
        else if (k == QLatin1String("weight") && v.isDouble())
            f.Weight = v.toInt();
        else if (k == QLatin1String("charset") && v.isDouble())
            f.Charset = v.toInt();
        else if (k == QLatin1String("italic") && v.isBool())
            f.Italic = v.toBool();
        else if (k == QLatin1String("underline") && v.isBool())
            f.Underline = v.toBool();
        else if (k == QLatin1String("strikethrough") && v.isBool())
            f.Strikethrough = v.toBool();
        else
            return false;
    }
    *font = f;
    return true;
}

bool valueFromJson(const QJsonValue &j, PropertyValue *out)
{
    // Scalars map directly. Objects are handled below, and arrays and undefined values are
    // refused.
    switch (j.type()) {
    case QJsonValue::Null:
        *out = PropertyValue(Variant::null());
        return true;
    case QJsonValue::Bool:
        *out = PropertyValue(Variant(j.toBool()));
        return true;
    case QJsonValue::String:
        *out = PropertyValue(Variant(j.toString()));
        return true;
    case QJsonValue::Double:
        // Whole numbers come back as integers; whole doubles keep their value.
        if (j.toVariant().typeId() == QMetaType::LongLong)
            *out = PropertyValue(Variant(j.toInteger()));
        else
            *out = PropertyValue(Variant(j.toDouble()));
        return true;
    case QJsonValue::Object:
        break;
    default:
        return false;
    }
    const QJsonObject o = j.toObject();
    // The counterpart of the Empty value written by valueToJson.
    if (o.isEmpty()) {
        *out = PropertyValue();
        return true;
    }
    // A tagged value has exactly one key; more keys would leave its kind unclear.
    if (o.size() != 1)
        return false;
    const QString kind = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (kind == QLatin1String("color")) {
        std::uint32_t c = 0;
        if (!parseColor(v, &c))
            return false;
        *out = PropertyValue::Color(c);
        return true;
    }
    if (kind == QLatin1String("font")) {
        FontDesc f;
        if (!parseFont(v, &f))
            return false;
        *out = PropertyValue::Font(f);
        return true;
    }
    if (kind == QLatin1String("picture")) {
        // The picture must be a string that is either empty or passes IsPicturePath.
        if (!v.isString() || !(v.toString().isEmpty() || IsPicturePath(v.toString())))
            return false;
        *out = PropertyValue::Picture(v.toString());
        return true;
    }
    // The date must be a number. Any other value, and any unknown tag, falls through to the
    // refusal below.
    if (kind == QLatin1String("date") && v.isDouble()) {
        *out = PropertyValue(Variant::fromDate(v.toDouble()));
        return true;
    }
    return false;
}

// QJsonObject keeps its keys sorted, so the file does not keep the bag's order.
QJsonObject bagToJson(const PropertyBag &bag)
{
    QJsonObject o;
    for (const QString &key : bag.Keys())
        o.insert(key, valueToJson(*bag.Find(key)));
    return o;
}

bool bagFromJson(const QJsonValue &j, const QString &where, PropertyBag *bag, QString *error)
{
    // A missing member is no error and leaves the bag empty.
    if (j.isUndefined())
        return true;
    if (!j.isObject()) {
        *error = QStringLiteral("%1 is not an object").arg(where);
        return false;
    }
    const QJsonObject o = j.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        PropertyValue v;
        if (!valueFromJson(it.value(), &v)) {
            *error = QStringLiteral("%1.%2 has a value of no known kind").arg(where, it.key());
            return false;
        }
        // A key the bag already holds, as Contains judges it, is refused rather than overwritten.
        if (bag->Contains(it.key())) {
            *error = QStringLiteral("%1.%2 is given twice").arg(where, it.key());
            return false;
        }
        bag->Set(it.key(), v);
    }
    return true;
}

} // namespace

QString DesignData::ResourcePath(const QString &formName)
{
    // Only identifiers get a resource path, for example "Main" gives ":/forms/Main.json"; an empty
    // result is reported by ForForm.
    return IsIdentifier(formName) ? QStringLiteral(":/forms/%1.json").arg(formName) : QString();
}

bool DesignData::ForForm(const QString &formName, DesignData *data, QString *error)
{
    const QString path = ResourcePath(formName);
    if (path.isEmpty()) {
        SetError(error, QStringLiteral("\"%1\" is not a form name").arg(formName));
        return false;
    }
    // Load replaces the contents only on success, so a failed load leaves data as it was.
    return data->Load(path, error);
}

bool DesignData::Load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("The design data \"%1\" cannot be read: %2").arg(path, f.errorString()));
        return false;
    }
    QString why;
    if (!FromJson(f.readAll(), &why)) {
        SetError(error, QStringLiteral("The design data \"%1\" is broken: %2").arg(path, why));
        return false;
    }
    return true;
}

bool DesignData::Save(const QString &path, QString *error) const
{
    QSaveFile f(path);
    // QSaveFile replaces the file only on commit, so a failure at any of the three steps leaves
    // the old file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(ToJson()) < 0 || !f.commit()) {
        SetError(error, QStringLiteral("The design data \"%1\" cannot be written: %2").arg(path, f.errorString()));
        return false;
    }
    return true;
}

bool DesignData::FromJson(const QByteArray &json, QString *error)
{
    // Collects bagFromJson's message, which already names the control and the key.
    QString why;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        SetError(error, QStringLiteral("%1 at offset %2").arg(pe.errorString()).arg(pe.offset));
        return false;
    }
    if (!doc.isObject() || !doc.object().value(QLatin1String(kControls)).isArray()) {
        SetError(error, QStringLiteral("no \"controls\" list"));
        return false;
    }
    QList<DesignControl> controls;
    const QJsonArray list = doc.object().value(QLatin1String(kControls)).toArray();
    for (int i = 0; i < list.size(); ++i) {
        // An entry that is not an object reads as an empty one, and then fails the name check
        // below; the message counts entries from 1.
        const QJsonObject o = list.at(i).toObject();
        DesignControl c;
        c.Name = o.value(QLatin1String(kName)).toString();
        c.ProgID = o.value(QLatin1String(kProgId)).toString();
        if (!IsIdentifier(c.Name)) {
            SetError(error, QStringLiteral("control %1 has no valid name").arg(i + 1));
            return false;
        }
        // A missing progid is allowed, as for the program's own controls, but one that is present
        // must pass IsProgID.
        if (o.contains(QLatin1String(kProgId)) && !IsProgID(c.ProgID)) {
            SetError(error, QStringLiteral("control %1 has no valid ProgID").arg(c.Name));
            return false;
        }
        for (const DesignControl &other : controls) {
            if (other.Name.compare(c.Name, Qt::CaseInsensitive) == 0) {
                SetError(error, QStringLiteral("control %1 is given twice").arg(c.Name));
                return false;
            }
        }
        // The extender is checked before the properties; a message then reads like "Grid1
        // extender.Left is given twice".
        if (!bagFromJson(o.value(QLatin1String(kExtender)), c.Name + QLatin1String(" extender"), &c.Extender, &why)
            || !bagFromJson(o.value(QLatin1String(kProperties)), c.Name, &c.Properties, &why)) {
            SetError(error, why);
            return false;
        }
        controls.append(c);
    }
    // Replaced only after every entry has passed.
    m_controls = controls;
    return true;
}

QByteArray DesignData::ToJson() const
{
    QJsonArray list;
    for (const DesignControl &c : m_controls) {
        QJsonObject o;
        o.insert(QLatin1String(kName), c.Name);
        // An empty ProgID and an empty extender are left out, while properties are always written;
        // FromJson accepts both omissions.
        if (!c.ProgID.isEmpty())
            o.insert(QLatin1String(kProgId), c.ProgID);
        if (!c.Extender.IsEmpty())
            o.insert(QLatin1String(kExtender), bagToJson(c.Extender));
        o.insert(QLatin1String(kProperties), bagToJson(c.Properties));
        list.append(o);
    }
    return QJsonDocument(QJsonObject{{QLatin1String(kControls), list}}).toJson(QJsonDocument::Indented);
}

const DesignControl *DesignData::Control(const QString &name) const
{
    // The pointer points into m_controls and stops being valid once SetControl appends or
    // RemoveControl removes.
    for (const DesignControl &c : m_controls) {
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

void DesignData::SetControl(const DesignControl &control)
{
    for (DesignControl &c : m_controls) {
        if (c.Name.compare(control.Name, Qt::CaseInsensitive) == 0) {
            // The entry keeps its position and takes the new entry's spelling of the name.
            c = control;
            return;
        }
    }
    m_controls.append(control);
}

void DesignData::RemoveControl(const QString &name)
{
    for (int i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the first match is removed, since FromJson keeps names unique; an unknown name
            // changes nothing.
            m_controls.removeAt(i);
            return;
        }
    }
}

} // namespace vlt
