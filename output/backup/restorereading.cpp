// The restore's reading: the items of a file read in a bounded buffer, in
// UTF-8 when the file begins with its byte-order mark, else in Windows-1252.
#include "output/backup/backuppass.h"

#include "core/lib/texts.h"
#include "platform/base/cp1252.h"
#include "platform/base/utf8.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vlt::restoring {

namespace {

// The program's own messages.
constexpr int TextEndsEarly = 902;       // @1 item, @2 line
// The numbered texts used below are looked up through GetText; the notes after each give the
// values filled into its @ placeholders.
constexpr int TextOutsideItem = 903;     // @1 line
constexpr int TextMarkedButBroken = 1450;   // @1 file, @2 line
constexpr int TextNulInItem = 1452;         // @1 item, @2 line

// Read at a time: the memory a restore needs for the file whatever its size
// (a record's items stay readable beside it).
constexpr qsizetype kReadChunk = qsizetype(1) << 20;

// Builds the error that every failed seek or read throws: the file's name in the program's
// message, plus the device's own error text.
BackupError CantRead(const QString &name, const QIODevice &device)
{
    return BackupError(GetText(TextCantRead, name), device.errorString());
}

} // namespace

// An unkeyed libsodium generic hash with the default digest length. It is fed every byte read from
// the file, in file order.
Checksum::Checksum()
{
    crypto_generichash_init(&m_state, nullptr, 0, crypto_generichash_BYTES);
}

void Checksum::Add(const char *data, qsizetype n)
{
    // The byte count rises with the hash, so Total reports the size of exactly what was hashed.
    m_total += n;
    crypto_generichash_update(&m_state, reinterpret_cast<const unsigned char *>(data),
                              static_cast<unsigned long long>(n));
}

QByteArray Checksum::Value() const
{
    // Finalizes a copy of the state, so Value can be called more than once and Add can still
    // follow.
    crypto_generichash_state last = m_state;
    QByteArray digest(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash_final(&last, reinterpret_cast<unsigned char *>(digest.data()), size_t(digest.size()));
    return digest;
}

// Gives the decoded text only when the bytes are valid UTF-8; otherwise it gives nothing, and
// nothing is decoded in another encoding.
std::optional<QString> AlsoUtf8(const char *data, qsizetype n)
{
    if (!ReadsAsUtf8(QByteArrayView(data, n)))
        return std::nullopt;
    return QString::fromUtf8(data, n);
}

bool HasByteOrderMark(QIODevice &device, const QString &name)
{
    // Checks the first three bytes with peek, which does not consume them, so the device stays at
    // offset 0.
    if (!device.seek(0))
        throw CantRead(name, device);
    return device.peek(3) == "\xEF\xBB\xBF";
}

// Reading always starts at offset 0, so the checksum covers the whole file even when items begin
// later. Bytes before start are hashed but never parsed; m_keep set to start lets the next Fill
// drop them.
ItemStream::ItemStream(QIODevice &device, const QString &name, bool marked, bool utf8, qint64 start, bool recheck)
    : m_device(device), m_name(name), m_marked(marked), m_utf8(utf8), m_recheck(recheck)
{
    if (!m_device.seek(0))
        throw CantRead(m_name, m_device);
    while (m_len < start && Fill()) {
    }
    m_pos = m_keep = std::min<qsizetype>(start, m_len);
}

void ItemStream::Fail(const QString &message) const
{
    // With m_recheck, each parse error is reported as the file having changed, naming the file, in
    // place of the specific message.
    if (m_recheck)
        throw BackupError(GetText(TextFileChanged, m_name));
    throw BackupError(message);
}

bool ItemStream::MoreText()
{
    SkipLineEnds();
    return m_pos < m_len;
}

// An item is every byte between one double quote and the next; there is no escape. It is returned
// as absolute file offsets (m_base + buffer index), which stay valid when Fill shifts the buffer
// and raises m_base.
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
    // When no closing quote is buffered, the next search starts at the old end (from = m_base +
    // m_len), so refills do not scan the same bytes again.
    while (!(close = static_cast<const char *>(
                 std::memchr(m_buffer.data() + (from - m_base), '"', size_t(m_len - (from - m_base)))))) {
        from = m_base + m_len;
        if (!Fill())
            Fail(GetText(TextEndsEarly, QString::number(number), QString::number(m_line)));
    }
    // Pointers into the buffer are taken only after the loop, because Fill may have moved or
    // reallocated it.
    const char *open = m_buffer.data() + m_pos + 1;
    const Item item{m_base + m_pos + 1, m_base + (close - m_buffer.data()), number, m_line};
    if (std::memchr(open, '\0', size_t(close - open)))
        Fail(GetText(TextNulInItem, QString::number(number), QString::number(m_line)));
    // This version's file is UTF-8 throughout; checked once, before anything
    // is applied (the apply reads bytes whose checksum is the same).
    // A file without it: where its first byte that is no UTF-8 stands.
    if (!m_recheck && (m_marked || m_notUtf8Line < 0)) {
        const qsizetype bad = FirstInvalidUtf8(QByteArrayView(open, close - open));
        const qint64 line = bad < 0 ? -1 : m_line + std::count(open, open + bad, '\n');
        if (line >= 0 && m_marked)
            Fail(GetText(TextMarkedButBroken, m_name, QString::number(line)));
        m_notUtf8Line = line;
    }
    // Errors give the line the item opens on; only afterwards is m_line moved past the item's
    // newlines.
    m_line += std::count(open, close, '\n');
    m_items = number;
    m_pos = close - m_buffer.data() + 1;
    return item;
}

QString ItemStream::Decode(qint64 begin, qint64 end) const
{
    const char *data = Data(begin);
    const qsizetype n = qsizetype(end - begin);
    // The encoding is the one fixed at construction; the UTF-8 check in Require does not change
    // it.
    return m_utf8 ? QString::fromUtf8(data, n) : DecodeWindows1252(QByteArrayView(data, n));
}

void ItemStream::Finish(qint64 *size, QByteArray *checksum)
{
    // Marks everything read as consumed, so each Fill drops the last chunk and the buffer stays at
    // one chunk while the rest of the file is hashed.
    m_keep = m_pos = m_len;
    while (Fill()) {
        m_keep = m_pos = m_len;
    }
    *size = m_sum.Total();
    *checksum = m_sum.Value();
}

// CR and LF between items are skipped, but only LF counts a line, so CRLF counts once. An empty
// buffer is refilled until a byte that is no line end appears or the file ends.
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
    // m_end stays set, so every Fill after the end returns false without touching the device.
    if (m_end)
        return false;
    // Shifts the still-needed bytes from m_keep to the front of the buffer. Positions move down by
    // m_keep, and m_base moves up by it, so absolute offsets are unchanged.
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
    // Only the newly read bytes are hashed, so each byte of the file enters the checksum exactly
    // once.
    m_sum.Add(m_buffer.data() + m_len, qsizetype(got));
    m_len += qsizetype(got);
    // A read of 0 bytes marks the end; a negative read has already thrown.
    m_end = got == 0;
    return got > 0;
}

} // namespace vlt::restoring
