/*
 * Holds the selection as shared cSelectedRow records in a keyed collection, each filed under the
 * text KeyOf gives for its ID, so Add, Item and Remove reach the same record for 17 and "17", and
 * none of them takes a Null ID.
 */
#include "controls/list/selectedrows.h"

namespace vlt {

std::optional<QString> cSelectedRows::KeyOf(const Variant &id)
{
    if (id.isNull())
        return std::nullopt;
    return id.toText();
}

cSelectedRows::Ptr cSelectedRows::Add(const Variant &id, bool selected, const Variant &altId)
{
    const std::optional<QString> key = KeyOf(id);
    // A repeated key keeps the first record, with its Selected and AltID, unchanged.
    if (!key || m_items.Contains(*key))
        return nullptr;
    auto row = std::make_shared<cSelectedRow>();
    row->Selected = selected;
    row->ID = id;
    row->AltID = altId;
    m_items.Add(*key, row);
    return row;
}

cSelectedRows::Ptr cSelectedRows::Item(const Variant &id) const
{
    const std::optional<QString> key = KeyOf(id);
    return key ? m_items.Find(*key) : nullptr;
}

void cSelectedRows::Remove(const Variant &id)
{
    const std::optional<QString> key = KeyOf(id);
    if (!key)
        throw CollectionError(CollectionError::InvalidArgument, QStringLiteral("A Null key selects no row"));
    m_items.Remove(*key);
}

} // namespace vlt
