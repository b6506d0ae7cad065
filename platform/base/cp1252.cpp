/*
 * Converts between bytes and text in Windows-1252, with DecodeAnsi reading UTF-8 instead when
 * there is a byte order mark or ReadsAsUtf8 accepts the bytes. Bytes 0x80..0x9F go through kHigh
 * and every other byte maps to the code point of the same value. EncodeAnsi reverses this through
 * an inverse hash built from the same table.
 */
#include "platform/base/cp1252.h"

#include "platform/base/utf8.h"

#include <QHash>
#include <QStringDecoder>

namespace vlt {

namespace {

// 0x80..0x9F; the five bytes the code page leaves unassigned map to the C1
// control of the same value, as Windows itself converts them.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const QHash<char16_t, char> &EncodeTable()
{
    // Built once, on first use. The five C1 controls in kHigh are inserted too, so they encode
    // back to their own bytes.
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t.insert(kHigh[i], char(0x80 + i));
        return t;
    }();
    return table;
}

} // namespace

QString DecodeAnsi(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // After the mark the bytes are not validated, so a malformed sequence decodes to
        // replacement characters rather than falling back to Windows-1252.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return utf8(bytes.mid(3));
    }
    // Pure ASCII fails this test and takes the Windows-1252 path, which yields the same text.
    if (ReadsAsUtf8(bytes))
        return QString::fromUtf8(bytes);
    return DecodeWindows1252(bytes);
}

QString DecodeWindows1252(QByteArrayView bytes)
{
    // One QChar per byte, so the text has the byte count as its length; every slot is written
    // below.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray EncodeAnsi(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const QHash<char16_t, char> &table = EncodeTable();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const char16_t c = ch.unicode();
        // ASCII and 0xA0..0xFF are the same codes in Latin-1 and Windows-1252; only 0x80..0x9F and
        // higher characters need the table.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes.append(char(c));
            continue;
        }
        const auto it = table.constFind(c);
        bytes.append(it != table.constEnd() ? *it : '?');
        // A character outside the basic plane is one "?", not two.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return bytes;
}

} // namespace vlt
