#include "controls/imagebutton/gifcodes.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace vlt::imagebutton {

namespace {

constexpr int kMaxBits = 12;
constexpr int kTableSize = 1 << kMaxBits;
// The decoder's own stack of one code's pixels.
constexpr int kMaxStack = kTableSize * 2;

// The payload bytes of an image's sub-blocks, as the decoder takes them: a
// length byte, that many bytes, up to a length of 0.
class SubBlocks
{
public:
    SubBlocks(QByteArrayView bytes, qsizetype first) : m_bytes(bytes), m_at(first) {}

    bool Next(quint8 &byte)
    {
        while (m_left == 0) {
            if (m_at >= m_bytes.size() || m_bytes[m_at] == 0)
                return false;
            m_left = quint8(m_bytes[m_at++]);
        }
        if (m_at >= m_bytes.size())
            return false;
        byte = quint8(m_bytes[m_at++]);
        --m_left;
        ++m_read;
        return true;
    }
    qint64 Read() const { return m_read; }

private:
    QByteArrayView m_bytes;
    qsizetype m_at;
    int m_left = 0;
    qint64 m_read = 0;
};

// The decoder's code table and its reading of one code after another. While
// every code refers only to codes made before it (as every encoder writes
// them), a code's length and its pixels come from the table; after one that
// doesn't, each code's pixels are walked as the decoder walks them.
class CodeTable
{
public:
    enum class Kind { Pixels, Clear, End, Error };

    // lift: keep what finding a code's pixel at an offset needs.
    CodeTable(int lzwSize, bool lift) : m_lift(lift), m_lzwSize(lzwSize), m_clear(1 << lzwSize), m_end(m_clear + 1)
    {
        Reset();
        for (int i = 0; i < m_clear && i < kTableSize; ++i) {
            m_suffix[i] = short(i);
            m_length[i] = 1;
            m_first[i] = short(i);
            if (m_lift)
                for (auto &up : m_up)
                    up[i] = short(i);
        }
    }

    int CodeSize() const { return m_codeSize; }
    bool Regular() const { return m_regular; }

    // One code: its kind and, for pixels, how many (LastLength).
    Kind Take(int code)
    {
        m_last = 0;
        if (code == m_clear) {
            if (!m_needFirst)
                Reset();
            m_needFirst = true;
            return Kind::Clear;
        }
        if (code == m_end)
            return Kind::End;
        if (m_needFirst) {
            m_firstCode = m_oldCode = code;
            m_needFirst = false;
            m_lastKind = LastKind::Single;
            m_lastCode = code;
            m_last = 1;
            return Kind::Pixels;
        }
        const int inCode = code;
        const bool repeat = code >= m_maxCode;   // the code being made: the last one's pixels and its first again
        const int expanded = repeat ? m_oldCode : code;
        if (m_regular && (expanded < m_maxCode || expanded < m_clear)) {
            m_last = m_length[expanded] + (repeat ? 1 : 0);
            m_lastKind = repeat ? LastKind::Repeat : LastKind::Code;
            m_lastCode = expanded;
            m_lastFirst = m_firstCode;
            m_firstCode = m_first[expanded];
        } else if (!Walk(code)) {
            return Kind::Error;
        }
        if (m_maxCode < kTableSize) {
            const int made = m_maxCode;
            m_prefix[made] = short(m_oldCode);
            m_suffix[made] = short(m_firstCode);
            // A code made of one not made yet: from here on only the walk is true.
            if (m_oldCode >= made)
                m_regular = false;
            if (m_regular) {
                m_length[made] = m_length[m_oldCode] + 1;
                m_first[made] = m_first[m_oldCode];
                if (m_lift) {
                    m_up[0][made] = short(m_oldCode);
                    for (int j = 1; j < kMaxBits; ++j)
                        m_up[j][made] = m_up[j - 1][m_up[j - 1][made]];
                }
            }
            ++m_maxCode;
            if (m_maxCode >= m_maxCodeSize && m_maxCodeSize < kTableSize) {
                m_maxCodeSize *= 2;
                ++m_codeSize;
            }
        }
        m_oldCode = inCode;
        return Kind::Pixels;
    }

    qint64 LastLength() const { return m_last; }

    // The palette indices at offsets [from, to) of the last code's pixels,
    // written to out in order; only while the table is regular.
    void Pixels(int from, int to, quint8 *out) const
    {
        if (m_lastKind == LastKind::Single) {
            out[0] = quint8(m_lastCode);
            return;
        }
        if (m_lastKind == LastKind::Repeat && to == m_last) {
            out[to - 1 - from] = quint8(m_lastFirst);
            if (--to == from)
                return;
        }
        int code = Ancestor(m_lastCode, to);
        for (int i = to - 1; i >= from; --i) {
            out[i - from] = quint8(m_suffix[code]);
            code = m_prefix[code];
        }
    }

private:
    enum class LastKind { Single, Code, Repeat };

    void Reset()
    {
        m_codeSize = m_lzwSize + 1;
        m_maxCodeSize = 2 * m_clear;
        m_maxCode = m_clear + 2;
    }

    // The code's pixels counted as the decoder walks them, with its errors.
    bool Walk(int code)
    {
        qint64 n = 0;
        if (code >= m_maxCode) {
            ++n;
            code = m_oldCode;
        }
        while (code >= m_clear + 2) {
            if (code >= m_maxCode)
                return false;
            ++n;
            if (code == m_prefix[code] || n >= kMaxStack)
                return false;
            code = m_prefix[code];
        }
        if (code < 0)
            return false;
        ++n;
        m_firstCode = m_suffix[code];
        m_last = n;
        return true;
    }

    // The code whose pixels are the first `length` of code's.
    int Ancestor(int code, int length) const
    {
        for (int j = kMaxBits - 1; j >= 0; --j) {
            const int up = m_up[j][code];
            if (m_length[up] >= length)
                code = up;
        }
        return code;
    }

    const bool m_lift;
    const int m_lzwSize;
    const int m_clear;
    const int m_end;
    int m_codeSize = 0;
    int m_maxCodeSize = 0;
    int m_maxCode = 0;
    int m_firstCode = 0;
    int m_oldCode = 0;
    bool m_needFirst = true;
    bool m_regular = true;
    qint64 m_last = 0;
    LastKind m_lastKind = LastKind::Single;
    int m_lastCode = 0;
    int m_lastFirst = 0;
    std::array<short, kTableSize> m_prefix{};
    std::array<short, kTableSize> m_suffix{};
    std::array<int, kTableSize> m_length{};
    std::array<short, kTableSize> m_first{};
    std::array<std::array<short, kTableSize>, kMaxBits> m_up{};
};

// The codes of an image's data, as the decoder cuts them from its bytes.
class CodeReader
{
public:
    CodeReader(QByteArrayView bytes, qsizetype codeSize) : m_blocks(bytes, codeSize + 1) {}

    // The next code of `bits` bits; false when the bytes end first.
    bool Next(int bits, int &code)
    {
        while (m_count < bits) {
            quint8 byte = 0;
            if (!m_blocks.Next(byte))
                return false;
            m_accum |= quint32(byte) << m_count;
            m_count += 8;
        }
        code = int(m_accum & ((1u << bits) - 1));
        m_accum >>= bits;
        m_count -= bits;
        return true;
    }
    qint64 BytesRead() const { return m_blocks.Read(); }
    // Reads on to the terminator (the decoder passes over what follows an end code).
    void Drain(qint64 most)
    {
        quint8 byte = 0;
        while (m_blocks.Read() <= most && m_blocks.Next(byte)) {
        }
    }

private:
    SubBlocks m_blocks;
    quint32 m_accum = 0;
    int m_count = 0;
};

// GIF's LZW coding of palette indices with a minimum code size of 8, as the
// decoder reads it back: a clear code first and whenever the table is full.
class LzwWriter
{
public:
    LzwWriter()
    {
        m_keys.fill(-1);
        Clear();
    }

    void Put(quint8 index)
    {
        if (m_prefix < 0) {
            m_prefix = index;
            return;
        }
        const int key = (m_prefix << 8) | index;
        std::size_t slot = Slot(key);
        while (m_keys[slot] >= 0 && m_stamps[slot] == m_stamp) {
            if (m_keys[slot] == key) {
                m_prefix = m_codes[slot];
                return;
            }
            slot = (slot + 1) & (kSlots - 1);
        }
        Emit(m_prefix);
        if (m_next < kTableSize) {
            m_keys[slot] = key;
            m_codes[slot] = short(m_next++);
            m_stamps[slot] = m_stamp;
        }
        if (m_next == kTableSize)
            Clear();
        m_prefix = index;
    }

    // The data's sub-blocks, the terminator included.
    QByteArray Finish()
    {
        if (m_prefix >= 0)
            Emit(m_prefix);
        Write(kEnd, m_codeSize);
        if (m_count > 0)
            m_bytes.append(char(m_accum & 0xFF));
        QByteArray out;
        out.reserve(m_bytes.size() + m_bytes.size() / 255 + 2);
        for (qsizetype at = 0; at < m_bytes.size(); at += 255) {
            const qsizetype n = std::min<qsizetype>(255, m_bytes.size() - at);
            out.append(char(n));
            out.append(m_bytes.constData() + at, n);
        }
        out.append(char(0));
        return out;
    }

private:
    static constexpr int kClear = 256;
    static constexpr int kEnd = 257;
    static constexpr std::size_t kSlots = 8192;

    static std::size_t Slot(int key) { return (std::size_t(key) * 2654435761u >> 7) & (kSlots - 1); }

    void Write(int code, int bits)
    {
        m_accum |= quint32(code) << m_count;
        m_count += bits;
        while (m_count >= 8) {
            m_bytes.append(char(m_accum & 0xFF));
            m_accum >>= 8;
            m_count -= 8;
        }
    }

    // A code, and the decoder's table after it: every code but the first
    // after a clear makes one, and the codes widen when it fills their width.
    void Emit(int code)
    {
        Write(code, m_codeSize);
        if (m_needFirst) {
            m_needFirst = false;
        } else if (m_maxCode < kTableSize) {
            ++m_maxCode;
            if (m_maxCode >= (1 << m_codeSize) && m_codeSize < kMaxBits)
                ++m_codeSize;
        }
    }

    void Clear()
    {
        Write(kClear, m_codeSize);
        m_codeSize = 9;
        m_maxCode = kClear + 2;
        m_next = kClear + 2;
        m_needFirst = true;
        ++m_stamp;
    }

    QByteArray m_bytes;
    quint32 m_accum = 0;
    int m_count = 0;
    int m_codeSize = 9;
    int m_maxCode = kClear + 2;   // the decoder's next code
    int m_next = kClear + 2;      // the code the next new string gets
    bool m_needFirst = true;
    int m_prefix = -1;
    std::array<int, kSlots> m_keys{};
    std::array<short, kSlots> m_codes{};
    std::array<int, kSlots> m_stamps{};
    int m_stamp = 0;
};

int LzwSize(QByteArrayView bytes, qsizetype codeSize)
{
    return codeSize < bytes.size() ? quint8(bytes[codeSize]) : -1;
}

// The rows of data the decoder places on the screen for a picture of
// `shownRows` rows there: one each, but an interlaced one of fewer than 5
// has its passes write a row twice (3 rows take 4, 4 take 5).
qint64 RowsWritten(qint64 shownRows, bool interlaced)
{
    return interlaced && (shownRows == 3 || shownRows == 4) ? shownRows + 1 : shownRows;
}

// What the decoder shows of the image's data, rows of `shown` pixels of
// each `width`, coded anew; null when a code refers to one not made yet.
QByteArray Recode(QByteArrayView bytes, qsizetype codeSize, qint64 width, qint64 shownWidth, qint64 shownRows)
{
    LzwWriter writer;
    const qint64 end = width * shownRows;
    const int lzwSize = LzwSize(bytes, codeSize);
    if (lzwSize < 0 || lzwSize > kMaxBits || shownWidth <= 0 || shownRows <= 0)
        return writer.Finish();
    auto table = std::make_unique<CodeTable>(lzwSize, true);
    CodeReader reader(bytes, codeSize);
    std::vector<quint8> run;
    qint64 at = 0;
    int code = 0;
    while (at < end && reader.Next(table->CodeSize(), code)) {
        const CodeTable::Kind kind = table->Take(code);
        if (kind == CodeTable::Kind::End || kind == CodeTable::Kind::Error)
            break;
        if (kind != CodeTable::Kind::Pixels)
            continue;
        if (!table->Regular())
            return QByteArray();
        const qint64 n = table->LastLength();
        // The shown part of each row the code's pixels reach.
        for (qint64 row = at / width; row < shownRows && row * width < at + n; ++row) {
            const qint64 from = std::max(at, row * width);
            const qint64 to = std::min(at + n, row * width + shownWidth);
            if (from >= to)
                continue;
            run.resize(std::size_t(to - from));
            table->Pixels(int(from - at), int(to - at), run.data());
            for (const quint8 index : run)
                writer.Put(index);
        }
        at += n;
    }
    return writer.Finish();
}

} // namespace

QByteArray HeldToScreen(const QByteArray &bytes, const GifImage &image)
{
    const GifPlace &place = image.place;
    const qint64 shownWidth = std::max(0, std::min(place.left + place.width, image.canvas.width()) - place.left);
    const qint64 shownRows = std::max(0, std::min(place.top + place.height, image.canvas.height()) - place.top);
    if (image.codeSize < 0 || image.codeSize >= bytes.size())
        return bytes;
    const bool interlaced = image.descriptor >= 0 && image.descriptor + 9 < bytes.size()
                            && (quint8(bytes[image.descriptor + 9]) & 0x40);
    const qint64 rows = RowsWritten(shownRows, interlaced);
    const qint64 shown = shownWidth * rows;
    // Data within what the picture shows, and about as long as such a
    // picture's data can be, goes as it is (the decoder also reads on to
    // the terminator past an end code).
    const qint64 mostBytes = 2 * shown + 256;
    const int lzwSize = LzwSize(bytes, image.codeSize);
    if (lzwSize > kMaxBits)
        return bytes;
    {
        auto table = std::make_unique<CodeTable>(lzwSize, false);
        CodeReader reader(bytes, image.codeSize);
        qint64 pixels = 0;
        int code = 0;
        bool ended = false;
        while (pixels <= shown && reader.BytesRead() <= mostBytes) {
            if (!reader.Next(table->CodeSize(), code)) {
                ended = true;
                break;
            }
            const CodeTable::Kind kind = table->Take(code);
            if (kind == CodeTable::Kind::Error) {
                ended = true;
                break;
            }
            if (kind == CodeTable::Kind::End) {
                reader.Drain(mostBytes);
                ended = reader.BytesRead() <= mostBytes;
                break;
            }
            pixels += table->LastLength();
        }
        if (ended && pixels <= shown)
            return bytes;
    }
    const QByteArray data = Recode(bytes, image.codeSize, place.width, shownWidth, rows);
    if (data.isNull())
        return QByteArray();
    // The descriptor (2C, left, top, width, height, flags) with the shown
    // width and rows, its colour table, a minimum code size of 8.
    const qsizetype d = image.descriptor;
    QByteArray out = bytes.left(d + 5);
    for (const qint64 side : {shownWidth, shownRows}) {
        out.append(char(side & 0xFF));
        out.append(char((side >> 8) & 0xFF));
    }
    out.append(bytes.mid(d + 9, image.codeSize - (d + 9)));
    out.append(char(8));
    out.append(data);
    return out;
}

} // namespace vlt::imagebutton
