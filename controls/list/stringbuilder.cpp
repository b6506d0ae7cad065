/*
 * Keeps the text in one QString whose first m_used characters are the content and whose rest is
 * spare room. Each change checks its range, calls Reserve when it adds characters, then moves
 * characters in place and adjusts m_used; ToString and Find read only the content.
 */
#include "controls/list/stringbuilder.h"

#include <algorithm>
#include <stdexcept>

namespace vlt {

namespace {

// Byte counts are signed 32-bit; characters count 2 bytes each.
constexpr qint64 kMaxChars = 0x7FFFFFFF / 2;

void CheckChars(qint64 chars)
{
    if (chars > kMaxChars)
        throw std::overflow_error("The text would pass 2^31 - 1 bytes");
}

} // namespace

void cStringBuilder::SetChunkSize(int chunkSize)
{
    if (chunkSize < 1)
        throw std::invalid_argument("The chunk size must be at least one character");
    CheckChars(chunkSize);
    m_chunk = chunkSize;
}

void cStringBuilder::Reserve(qint64 extra)
{
    const qint64 needed = qint64(m_used) + extra;
    CheckChars(needed);
    if (m_capacity >= needed)
        return;
    qint64 capacity = m_capacity;
    // Grows by whole chunks from the current capacity: from 0 with chunk 8192, needing 10000
    // characters takes two steps to 16384.
    while (capacity < needed)
        capacity += m_chunk;
    CheckChars(capacity);
    m_buffer.resize(capacity, QLatin1Char(' '));
    m_capacity = int(capacity);
}

void cStringBuilder::TheString(const QString &text)
{
    if (text.isEmpty()) {
        m_buffer = QString();
        m_used = 0;
        m_capacity = 0;
        return;
    }
    m_used = 0;
    // m_used is zeroed first so Reserve sizes the buffer for the new text alone, not for the old
    // text plus it.
    Reserve(text.size());
    std::copy(text.cbegin(), text.cend(), m_buffer.begin());
    m_used = int(text.size());
}

void cStringBuilder::Append(const QString &text)
{
    if (text.isEmpty())
        return;
    Reserve(text.size());
    std::copy(text.cbegin(), text.cend(), m_buffer.begin() + m_used);
    m_used += int(text.size());
}

void cStringBuilder::Insert(int index, const QString &text)
{
    if (index < 0 || index > m_used)
        throw std::out_of_range("Insert position " + std::to_string(index) + " is outside the text");
    if (text.isEmpty())
        return;
    Reserve(text.size());
    // The pointer is taken after Reserve, which may reallocate the buffer.
    QChar *data = m_buffer.data();
    // Copied from the end backward because the source and target ranges overlap.
    std::copy_backward(data + index, data + m_used, data + m_used + text.size());
    std::copy(text.cbegin(), text.cend(), data + index);
    m_used += int(text.size());
}

void cStringBuilder::Remove(int index, int length)
{
    if (index < 0 || length < 0 || qint64(index) + length > m_used)
        throw std::out_of_range("Remove range " + std::to_string(index) + "+" + std::to_string(length)
                                + " is outside the text");
    QChar *data = m_buffer.data();
    std::copy(data + index + length, data + m_used, data + index);
    m_used -= length;
}

int cStringBuilder::Find(const QString &toFind, int startIndex, int compare) const
{
    // startIndex is 1-based and anything below 1 means the start; the result converts back, so a
    // match at offset 4 is returned as 5.
    const qsizetype from = startIndex < 1 ? 0 : startIndex - 1;
    if (from > m_used)
        return 0;
    const QStringView content(m_buffer.constData(), m_used);
    const qsizetype at = content.indexOf(toFind, from, compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return at < 0 ? 0 : int(at + 1);
}

void cStringBuilder::HeapMinimize()
{
    if (m_capacity - m_used <= m_chunk)
        return;
    // For example capacity 30000, used 1000, chunk 8192: three steps leave 5424, so the spare room
    // is 4424.
    while (m_capacity - m_used > m_chunk)
        m_capacity -= m_chunk;
    m_buffer.truncate(m_capacity);
}

} // namespace vlt
