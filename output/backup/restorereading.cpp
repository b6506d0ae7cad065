// The restore's reading: the items of a file read in a bounded buffer, in
// UTF-8 when the file begins with its byte-order mark, else in Windows-1252.
#include "output/backup/backuppass.h"

#include "core/lib/texts.h"
#include "platform/base/cp1252.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vlt::restoring {

namespace {

// The program's own messages.
constexpr int TextEndsEarly = 902;       // @1 item, @2 line
constexpr int TextOutsideItem = 903;     // @1 line
constexpr int TextMarkedButBroken = 1450;   // @1 file, @2 line
constexpr int TextNulInItem = 1452;         // @1 item, @2 line

// Read at a time: the memory a restore needs for the file whatever its size
// (a record's items stay readable beside it).
constexpr qsizetype kReadChunk = qsizetype(1) << 20;

BackupError CantRead(const QString &name, const QIODevice &device)
{
    return BackupError(GetText(TextCantRead, name), device.errorString());
}

} // namespace

Checksum::Checksum()
{
    crypto_generichash_init(&m_state, nullptr, 0, crypto_generichash_BYTES);
}

void Checksum::Add(const char *data, qsizetype n)
{
    m_total += n;
    crypto_generichash_update(&m_state, reinterpret_cast<const unsigned char *>(data),
                              static_cast<unsigned long long>(n));
}

QByteArray Checksum::Value() const
{
    crypto_generichash_state last = m_state;
    QByteArray digest(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash_final(&last, reinterpret_cast<unsigned char *>(digest.data()), size_t(digest.size()));
    return digest;
}

qsizetype FirstInvalidUtf8(const char *data, qsizetype n, bool *beyondAscii)
{
    const auto *u = reinterpret_cast<const unsigned char *>(data);
    bool high = false;
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, u + i, 8);
            if (!(w & 0x8080808080808080ull)) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = u[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        high = true;
        // The well-formed sequences of the Unicode standard (table 3-7).
        int length = 0;
        unsigned char low = 0x80;
        unsigned char top = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c == 0xE0) {
            length = 3;
            low = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            length = 3;
        } else if (c == 0xED) {
            length = 3;
            top = 0x9F;
        } else if (c == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            length = 4;
        } else if (c == 0xF4) {
            length = 4;
            top = 0x8F;
        }
        bool ok = length > 0 && i + length <= n && u[i + 1] >= low && u[i + 1] <= top;
        for (int k = 2; ok && k < length; ++k)
            ok = u[i + k] >= 0x80 && u[i + k] <= 0xBF;
        if (!ok) {
            if (beyondAscii)
                *beyondAscii = true;
            return i;
        }
        i += length;
    }
    if (beyondAscii)
        *beyondAscii = high;
    return -1;
}

std::optional<QString> AlsoUtf8(const char *data, qsizetype n)
{
    bool beyondAscii = false;
    if (FirstInvalidUtf8(data, n, &beyondAscii) >= 0 || !beyondAscii)
        return std::nullopt;
    return QString::fromUtf8(data, n);
}

bool HasByteOrderMark(QIODevice &device, const QString &name)
{
    if (!device.seek(0))
        throw CantRead(name, device);
    return device.peek(3) == "\xEF\xBB\xBF";
}

ItemStream::ItemStream(QIODevice &device, const QString &name, bool marked, qint64 start, bool recheck)
    : m_device(device), m_name(name), m_marked(marked), m_recheck(recheck)
{
    if (!m_device.seek(0))
        throw CantRead(m_name, m_device);
    while (m_len < start && Fill()) {
    }
    m_pos = m_keep = std::min<qsizetype>(start, m_len);
}

void ItemStream::Fail(const QString &message) const
{
    if (m_recheck)
        throw BackupError(GetText(TextFileChanged, m_name));
    throw BackupError(message);
}

bool ItemStream::MoreText()
{
    SkipLineEnds();
    return m_pos < m_len;
}

ItemStream::Item ItemStream::Require()
{
    SkipLineEnds();
    const qint64 number = m_items + 1;
    if (m_pos >= m_len)
        Fail(GetText(TextEndsEarly, QString::number(number), QString::number(m_line)));
    if (m_buffer[size_t(m_pos)] != '"')
        Fail(GetText(TextOutsideItem, QString::number(m_line)));
    qint64 from = m_base + m_pos + 1;
    const char *close = nullptr;
    while (!(close = static_cast<const char *>(
                 std::memchr(m_buffer.data() + (from - m_base), '"', size_t(m_len - (from - m_base)))))) {
        from = m_base + m_len;
        if (!Fill())
            Fail(GetText(TextEndsEarly, QString::number(number), QString::number(m_line)));
    }
    const char *open = m_buffer.data() + m_pos + 1;
    const Item item{m_base + m_pos + 1, m_base + (close - m_buffer.data()), number, m_line};
    if (std::memchr(open, '\0', size_t(close - open)))
        Fail(GetText(TextNulInItem, QString::number(number), QString::number(m_line)));
    // This version's file is UTF-8 throughout; checked once, before anything
    // is applied (the apply reads bytes whose checksum is the same).
    if (m_marked && !m_recheck) {
        const qsizetype bad = FirstInvalidUtf8(open, close - open, nullptr);
        if (bad >= 0)
            Fail(GetText(TextMarkedButBroken, m_name, QString::number(m_line + std::count(open, open + bad, '\n'))));
    }
    m_line += std::count(open, close, '\n');
    m_items = number;
    m_pos = close - m_buffer.data() + 1;
    return item;
}

QString ItemStream::Decode(qint64 begin, qint64 end) const
{
    const char *data = Data(begin);
    const qsizetype n = qsizetype(end - begin);
    return m_marked ? QString::fromUtf8(data, n) : DecodeWindows1252(QByteArrayView(data, n));
}

void ItemStream::Finish(qint64 *size, QByteArray *checksum)
{
    m_keep = m_pos = m_len;
    while (Fill()) {
        m_keep = m_pos = m_len;
    }
    *size = m_sum.Total();
    *checksum = m_sum.Value();
}

void ItemStream::SkipLineEnds()
{
    for (;;) {
        while (m_pos < m_len && (m_buffer[size_t(m_pos)] == '\r' || m_buffer[size_t(m_pos)] == '\n')) {
            if (m_buffer[size_t(m_pos)] == '\n')
                ++m_line;
            ++m_pos;
        }
        if (m_pos < m_len || !Fill())
            return;
    }
}

bool ItemStream::Fill()
{
    if (m_end)
        return false;
    if (m_keep > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_keep, size_t(m_len - m_keep));
        m_len -= m_keep;
        m_pos -= m_keep;
        m_base += m_keep;
        m_keep = 0;
    }
    if (m_buffer.size() < size_t(m_len + kReadChunk))
        m_buffer.resize(size_t(m_len + kReadChunk));
    const qint64 got = m_device.read(m_buffer.data() + m_len, kReadChunk);
    if (got < 0)
        throw CantRead(m_name, m_device);
    m_sum.Add(m_buffer.data() + m_len, qsizetype(got));
    m_len += qsizetype(got);
    m_end = got == 0;
    return got > 0;
}

} // namespace vlt::restoring
