// The restore's reading: the first look at the whole file, which decides
// its encoding, and its items read in a bounded buffer.
#include "output/backup/backuppass.h"

#include "core/lib/texts.h"
#include "platform/base/cp1252.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>

namespace vlt::restoring {

namespace {

// The program's own messages.
constexpr int TextEndsEarly = 902;       // @1 item, @2 line
constexpr int TextOutsideItem = 903;     // @1 line
constexpr int TextMarkedButBroken = 1450;   // @1 file, @2 line
constexpr int TextBrokenUtf8 = 1451;        // @1 file, @2 line
constexpr int TextNulInItem = 1452;         // @1 item, @2 line
constexpr int TextMixedEncodings = 1454;    // @1 file, @2 line in Windows-1252, @3 line in UTF-8

// Windows-1252 per byte, from the program's one table of the code page: a
// single byte from 0x80 on is never UTF-8, so DecodeAnsi reads it as 1252.
const std::array<char16_t, 256> &AnsiTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = DecodeAnsi(QByteArray(1, char(b))).at(0).unicode();
        return t;
    }();
    return table;
}

// Read at a time: the memory a restore needs for the file whatever its size
// (a record's items stay readable beside it).
constexpr qsizetype kReadChunk = qsizetype(1) << 20;

BackupError CantRead(const QString &name, const QIODevice &device)
{
    return BackupError(GetText(TextCantRead, name), device.errorString());
}

// A well-formed UTF-8 sequence that Windows-1252 text practically never
// holds: a lead byte C2 to C5 ("Â", "Ã", "Ä", "Å") before a continuation
// byte (a symbol in Windows-1252), or E2 80 to E2 84 ("â€" and its like),
// which begin the punctuation, the euro sign and the letterlike symbols.
// Pairs such as "ß…" are valid UTF-8 too, but plain Windows-1252 text.
bool Utf8Telltale(const unsigned char *sequence, int length)
{
    return (length == 2 && sequence[0] >= 0xC2 && sequence[0] <= 0xC5)
           || (length == 3 && sequence[0] == 0xE2 && sequence[1] <= 0x84);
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

FileEncoding ScanEncoding(QIODevice &device, const QString &name)
{
    if (!device.seek(0))
        throw CantRead(name, device);
    std::vector<char> buffer(size_t(kReadChunk) + 4);
    Checksum sum;
    qsizetype carry = 0;        // an unfinished sequence from the read before
    qint64 lines = 0;           // line ends before the buffer
    qint64 valid = 0;
    qint64 invalid = 0;
    qint64 firstBadLine = 0;
    qint64 telltales = 0;
    qint64 firstTelltaleLine = 0;
    bool mark = false;
    bool first = true;
    char firstByte = 0;         // the first one that is no line end
    for (;;) {
        const qint64 got = device.read(buffer.data() + carry, kReadChunk);
        if (got < 0)
            throw CantRead(name, device);
        sum.Add(buffer.data() + carry, qsizetype(got));
        const bool last = got == 0;
        const qsizetype n = carry + qsizetype(got);
        const auto *u = reinterpret_cast<const unsigned char *>(buffer.data());
        qsizetype i = 0;
        if (first) {
            first = false;
            mark = n >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF;
            i = mark ? 3 : 0;
        }
        if (!firstByte)
            for (qsizetype k = i; k < n && !firstByte; ++k)
                if (u[k] != '\r' && u[k] != '\n')
                    firstByte = char(u[k]);
        qsizetype end = n;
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
            // The well-formed sequences of the Unicode standard (table 3-7).
            int length = 0;
            unsigned char low = 0x80;
            unsigned char high = 0xBF;
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2;
            } else if (c == 0xE0) {
                length = 3;
                low = 0xA0;
            } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
                length = 3;
            } else if (c == 0xED) {
                length = 3;
                high = 0x9F;
            } else if (c == 0xF0) {
                length = 4;
                low = 0x90;
            } else if (c >= 0xF1 && c <= 0xF3) {
                length = 4;
            } else if (c == 0xF4) {
                length = 4;
                high = 0x8F;
            }
            if (length > 0 && i + length > n && !last) {
                end = i;   // finished by the next read
                break;
            }
            bool ok = length > 0 && i + length <= n && u[i + 1] >= low && u[i + 1] <= high;
            for (int k = 2; ok && k < length; ++k)
                ok = u[i + k] >= 0x80 && u[i + k] <= 0xBF;
            if (ok) {
                ++valid;
                if (Utf8Telltale(u + i, length) && telltales++ == 0)
                    firstTelltaleLine = lines + std::count(buffer.data(), buffer.data() + i, '\n') + 1;
                i += length;
                continue;
            }
            if (invalid++ == 0)
                firstBadLine = lines + std::count(buffer.data(), buffer.data() + i, '\n') + 1;
            ++i;
        }
        lines += std::count(buffer.data(), buffer.data() + end, '\n');
        if (last)
            break;
        carry = n - end;
        std::memmove(buffer.data(), buffer.data() + end, size_t(carry));
    }
    // Nothing at all, or no item where the file begins: not a backup, in any encoding.
    if (firstByte != '"')
        throw BackupError(GetText(TextNotBackup, name));
    FileEncoding found;
    found.start = mark ? 3 : 0;
    found.size = sum.Total();
    found.checksum = sum.Value();
    if (mark && invalid > 0)
        throw BackupError(GetText(TextMarkedButBroken, name, QString::number(firstBadLine)));
    if (!mark && invalid > 0 && valid > invalid)
        throw BackupError(GetText(TextBrokenUtf8, name, QString::number(firstBadLine)));
    // Windows-1252 with lines that a UTF-8 tool added or another file brought
    // in: read in either encoding, one part of it would come back garbled.
    if (!mark && invalid > 0 && telltales > 0)
        throw BackupError(GetText(TextMixedEncodings, name, QString::number(firstBadLine),
                                  QString::number(firstTelltaleLine)));
    // Else an older file: Windows-1252 from start to end.
    found.utf8 = invalid == 0;
    return found;
}

ItemStream::ItemStream(QIODevice &device, const QString &name, bool utf8, qint64 start, bool recheck)
    : m_device(device), m_name(name), m_utf8(utf8), m_recheck(recheck)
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
    m_line += std::count(open, close, '\n');
    m_items = number;
    m_pos = close - m_buffer.data() + 1;
    return item;
}

QString ItemStream::Decode(qint64 begin, qint64 end) const
{
    const char *data = Data(begin);
    const qsizetype n = qsizetype(end - begin);
    if (m_utf8)
        return QString::fromUtf8(data, n);
    const auto &table = AnsiTable();
    QString text(n, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < n; ++i)
        out[i] = QChar(table[static_cast<unsigned char>(data[i])]);
    return text;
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
