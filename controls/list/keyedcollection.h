#pragma once
// The keyed collection that the list's classes share (columns, selected rows,
// icon rules and their conditions): members in insertion order, each under a
// text key compared without regard to letter case, reached by key or by
// 1-based position. Members are shared: a caller may keep one after it left.

#include <QHash>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/base/variant.h"

namespace vlt {

// A collection's refusal, with the classic error number so callers can tell
// the cases apart.
class CollectionError : public std::runtime_error
{
public:
    enum Code : int {
        InvalidArgument = 5,        // no member under that key
        SubscriptOutOfRange = 9,    // position outside 1 .. Count
        DuplicateKey = 457,         // the key is already taken
    };
    CollectionError(Code code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(code) {}
    Code code() const { return m_code; }

private:
    Code m_code;
};

template <class T>
class KeyedCollection
{
public:
    using Ptr = std::shared_ptr<T>;

    struct Entry
    {
        QString key;
        Ptr item;
    };
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // Throws DuplicateKey and leaves the collection unchanged when the key is taken.
    void Add(const QString &key, Ptr item)
    {
        const QString folded = Fold(key);
        if (m_byKey.contains(folded))
            throw CollectionError(CollectionError::DuplicateKey,
                                  QStringLiteral("The key '%1' is already in the collection").arg(key));
        m_byKey.insert(folded, item);
        m_items.push_back({key, std::move(item)});
    }

    // By key; throws InvalidArgument when absent.
    Ptr Item(const QString &key) const
    {
        Ptr p = Find(key);
        if (!p)
            throw CollectionError(CollectionError::InvalidArgument,
                                  QStringLiteral("No member under the key '%1'").arg(key));
        return p;
    }
    Ptr Item(const char *key) const { return Item(QString::fromUtf8(key)); }
    // By 1-based position; throws SubscriptOutOfRange outside 1 .. Count.
    Ptr Item(int position) const { return m_items[CheckedIndex(position)].item; }
    // A text is a key, a number a position (rounded, halves to even).
    Ptr Item(const Variant &indexOrKey) const
    {
        if (indexOrKey.isText())
            return Item(indexOrKey.rawText());
        return Item(PositionOf(indexOrKey));
    }

    // By key, nullptr when absent.
    Ptr Find(const QString &key) const { return m_byKey.value(Fold(key)); }
    bool Contains(const QString &key) const { return m_byKey.contains(Fold(key)); }

    // The same errors as Item; the other members keep their order.
    void Remove(const QString &key)
    {
        const QString folded = Fold(key);
        const auto it = m_byKey.constFind(folded);
        if (it == m_byKey.constEnd())
            throw CollectionError(CollectionError::InvalidArgument,
                                  QStringLiteral("No member under the key '%1'").arg(key));
        const T *target = it.value().get();
        m_byKey.erase(it);
        for (auto e = m_items.begin(); e != m_items.end(); ++e) {
            if (e->item.get() == target) {
                m_items.erase(e);
                break;
            }
        }
    }
    void Remove(const char *key) { Remove(QString::fromUtf8(key)); }
    void Remove(int position)
    {
        const std::size_t i = CheckedIndex(position);
        m_byKey.remove(Fold(m_items[i].key));
        m_items.erase(m_items.begin() + std::ptrdiff_t(i));
    }
    void Remove(const Variant &indexOrKey)
    {
        if (indexOrKey.isText())
            Remove(indexOrKey.rawText());
        else
            Remove(PositionOf(indexOrKey));
    }

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    void Clear()
    {
        m_items.clear();
        m_byKey.clear();
    }
    void Reserve(int n) { m_items.reserve(std::size_t(n)); m_byKey.reserve(n); }

    // Insertion order.
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    static QString Fold(const QString &key) { return key.toCaseFolded(); }

    std::size_t CheckedIndex(int position) const
    {
        if (position < 1 || position > Count())
            throw CollectionError(CollectionError::SubscriptOutOfRange,
                                  QStringLiteral("Position %1 is outside 1 to %2").arg(position).arg(Count()));
        return std::size_t(position - 1);
    }
    static int PositionOf(const Variant &v)
    {
        bool ok = false;
        const qint64 n = v.toInteger(&ok);
        if (!ok || n < 1 || n > 0x7FFFFFFF)
            throw CollectionError(CollectionError::SubscriptOutOfRange,
                                  QStringLiteral("'%1' is no position in the collection").arg(v.toText()));
        return int(n);
    }

    std::vector<Entry> m_items;
    QHash<QString, Ptr> m_byKey;
};

} // namespace vlt
