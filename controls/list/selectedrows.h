#pragma once
// The list's selection: one cSelectedRow per selected row, keyed by the text
// form of the row's key, so the key 17 and the text "17" are the same row.

#include <QString>
#include <memory>
#include <optional>

#include "controls/list/keyedcollection.h"
#include "platform/base/variant.h"

namespace vlt {

class cSelectedRow
{
public:
    bool Selected = false;
    Variant ID;
    // Empty when the row was added without an alternative key.
    Variant AltID;
};

class cSelectedRows
{
public:
    using Ptr = std::shared_ptr<cSelectedRow>;

    // Never throws: a key already held, or an ID without a text form (Null),
    // adds nothing and gives nullptr.
    Ptr Add(const Variant &id, bool selected, const Variant &altId = Variant());
    // By the text form of the argument, never by position; nullptr when absent.
    Ptr Item(const Variant &id) const;
    int Count() const { return m_items.Count(); }
    // Throws CollectionError when no row is held under that key.
    void Remove(const Variant &id);
    void Clear() { m_items.Clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // The key text of an ID, or nothing for a value without one (Null).
    static std::optional<QString> KeyOf(const Variant &id);

private:
    KeyedCollection<cSelectedRow> m_items;
};

} // namespace vlt
