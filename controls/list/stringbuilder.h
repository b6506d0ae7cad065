#pragma once
// cStringBuilder builds a long text from many pieces: one buffer with spare
// room at its end that grows by whole chunks, so appending a piece costs its
// own length, not that of the text so far. Lengths and positions are in
// UTF-16 characters; the limits (2^31 - 1 bytes) are counted at 2 bytes each.

#include <QString>

namespace vlt {

class cStringBuilder
{
public:
    int Length() const { return m_used; }
    int Capacity() const { return m_capacity; }
    int ChunkSize() const { return m_chunk; }
    // Below 1 throws std::invalid_argument (growth by it would never end);
    // more than 2^30 - 1 throws std::overflow_error. The old size stays then.
    void SetChunkSize(int chunkSize);

    QString ToString() const { return m_buffer.left(m_used); }
    // Replaces the content; the empty text frees the buffer.
    void TheString(const QString &text);
    void Append(const QString &text);
    void AppendByVal(QString text) { Append(text); }
    // Before the character at 0-based index, 0 .. Length; else std::out_of_range.
    void Insert(int index, const QString &text);
    void InsertByVal(int index, QString text) { Insert(index, text); }
    // index and length not negative and index + length at most Length; else
    // std::out_of_range. The capacity stays.
    void Remove(int index, int length);
    // 1-based position of the first match wholly inside the content, or 0.
    // compare 0 exact, 1 (the default) without regard to letter case.
    int Find(const QString &toFind, int startIndex = 1, int compare = 1) const;
    // Gives back whole chunks until the spare room is at most one chunk.
    void HeapMinimize();

private:
    // Grows in chunks until the buffer holds m_used + extra characters.
    void Reserve(qint64 extra);

    QString m_buffer;      // content, then spare room (blanks or stale characters)
    int m_used = 0;
    int m_capacity = 0;
    int m_chunk = 8192;
};

} // namespace vlt
