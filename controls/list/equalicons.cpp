/*
 * Carries out the icon rules: a condition reads one field of the row through the given reader and
 * compares it, a rule matches when none of its conditions fails, and the two Add methods build a
 * member, file it under its key and hand it back.
 */
#include "controls/list/equalicons.h"

namespace vlt {

bool kvEqual::Holds(const FieldReader &row) const
{
    const Variant value = row(m_field);
    // A Null value never holds, whatever IsEqual is.
    return !value.isNull() && value.equals(m_isEqual);
}

kvEquals::Ptr kvEquals::Add(const QString &key, const QString &field, const Variant &isEqual)
{
    auto condition = std::make_shared<kvEqual>();
    condition->Key = key;
    condition->SetField(field);
    condition->SetIsEqual(isEqual);
    m_items.Add(key, condition);
    return condition;
}

std::shared_ptr<kvEquals> kvEqualIcon::Equals() const
{
    if (!m_equals)
        m_equals = std::make_shared<kvEquals>();
    return m_equals;
}

bool kvEqualIcon::Matches(const FieldReader &row) const
{
    // Checked directly rather than through Equals, so testing a rule never creates its condition
    // collection.
    if (!m_equals)
        return true;
    for (const auto &entry : *m_equals) {
        if (!entry.item->Holds(row))
            return false;
    }
    return true;
}

kvEqualIcons::Ptr kvEqualIcons::Add(const QString &key, const QPixmap &picture)
{
    auto rule = std::make_shared<kvEqualIcon>();
    rule->Key = key;
    rule->SetIcon(picture);
    m_items.Add(key, rule);
    return rule;
}

} // namespace vlt
