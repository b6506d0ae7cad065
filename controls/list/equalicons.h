#pragma once
// Icon rules of a list column: a rule (kvEqualIcon) gives its picture to a
// cell when all its conditions (kvEqual) hold for the row. Rules and
// conditions live in keyed collections in insertion order.

#include <QPixmap>
#include <QString>
#include <functional>
#include <memory>

#include "controls/list/keyedcollection.h"
#include "platform/base/variant.h"

namespace vlt {

// A row's value of a field by name; may throw for a field the row lacks.
using FieldReader = std::function<Variant(const QString &field)>;

class kvEqual
{
public:
    QString Key;

    Variant IsEqual() const { return m_isEqual; }
    void SetIsEqual(const Variant &value) { m_isEqual = value; }
    QString Field() const { return m_field; }
    void SetField(const QString &field) { m_field = field; }

    // The row's value is not Null and equals IsEqual by the variant comparison
    // (a Boolean equals the number of its value: False 0, True -1).
    bool Holds(const FieldReader &row) const;

private:
    Variant m_isEqual;
    QString m_field;
};

// What the two rule collections share: Item and Remove by key (text) or
// 1-based position (number), passing the collection's errors on.
template <class T>
class RuleCollection
{
public:
    using Ptr = std::shared_ptr<T>;

    template <class K> Ptr Item(const K &indexOrKey) const { return m_items.Item(indexOrKey); }
    int Count() const { return m_items.Count(); }
    template <class K> void Remove(const K &indexOrKey) { m_items.Remove(indexOrKey); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    KeyedCollection<T> m_items;
};

class kvEquals : public RuleCollection<kvEqual>
{
public:
    // Throws CollectionError (duplicate key) and adds nothing then.
    Ptr Add(const QString &key, const QString &field, const Variant &isEqual);
};

class kvEqualIcon
{
public:
    QString Key;

    QPixmap Icon() const { return m_icon; }
    void SetIcon(const QPixmap &icon) { m_icon = icon; }
    // Created empty at the first read and kept; setting replaces it.
    std::shared_ptr<kvEquals> Equals() const;
    void SetEquals(std::shared_ptr<kvEquals> equals) { m_equals = std::move(equals); }

    // Every condition holds, tried in order up to the first that fails; a
    // rule without conditions matches every row. Errors of the reader pass on.
    bool Matches(const FieldReader &row) const;

private:
    QPixmap m_icon;
    mutable std::shared_ptr<kvEquals> m_equals;
};

class kvEqualIcons : public RuleCollection<kvEqualIcon>
{
public:
    // Throws CollectionError (duplicate key) and adds nothing then.
    Ptr Add(const QString &key, const QPixmap &picture);
};

} // namespace vlt
