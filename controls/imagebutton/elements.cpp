/*
 * Wraps elements in shared pointers inside a keyed collection and turns a host's QVariant argument
 * into the key or position that collection looks up.
 */
#include "controls/imagebutton/elements.h"

namespace vlt {

cElement::cElement(QObject *parent) : QObject(parent), m_font(QStringLiteral("Tahoma"))
{
    m_font.setPointSizeF(8);
}

cElement *cElements::Add(const QString &Key)
{
    auto element = std::make_shared<cElement>();
    element->SetKey(Key);
    // The collection keeps the shared pointer, so the raw pointer returned stays owned by it.
    m_items.Add(Key, element);
    return element.get();
}

// Text looks up by key, a float or double keeps its fraction, and anything else becomes an integer
// position, so QVariant(2) selects the second element.
Variant cElements::IndexOrKey(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return Variant(v.toString());
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return Variant(v.toDouble());
    return Variant(v.toLongLong());
}

cElement *cElements::Item(const QVariant &vntIndexKey) const
{
    return m_items.Item(IndexOrKey(vntIndexKey)).get();
}

void cElements::Remove(const QVariant &vntIndexKey)
{
    m_items.Remove(IndexOrKey(vntIndexKey));
}

QList<cElement *> cElements::Items() const
{
    QList<cElement *> list;
    for (const auto &e : m_items)
        list << e.item.get();
    return list;
}

} // namespace vlt
